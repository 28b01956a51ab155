#include "net/address_check.hpp"

#include <cerrno>
#include <deque>
#include <unordered_set>
#include <vector>

#include "net/address.hpp"
#include "net/exchange.hpp"
#include "net/playlist_entries.hpp"

namespace kerno {

namespace {

using Clock = std::chrono::steady_clock;
using Found = AddressCheck::Outcome;

ExchangeResult look_at(std::string_view address, Clock::time_point deadline, std::string_view user_agent,
                       const std::atomic<bool>* cancelled) {
  Exchange exchange;
  exchange.address = address;
  exchange.headers = {"Accept: */*"};
  exchange.byte_limit = kListCheckBytes;
  exchange.refuse_over_limit = true;
  exchange.judge_start = true;
  exchange.read_timeout = kCheckStallTimeout;
  exchange.deadline = deadline;
  exchange.cancelled = cancelled;
  exchange.user_agent = user_agent;
  return perform(exchange);
}

AddressCheck found(Found outcome, std::string_view address, long status = 0) {
  AddressCheck check;
  check.outcome = outcome;
  check.status = status;
  check.server = server_address(address);
  return check;
}

// What an answer that is not a readable body says; none for a body.
std::optional<AddressCheck> failure_of(const ExchangeResult& answer, std::string_view address) {
  using Kind = ExchangeResult::Kind;
  switch (answer.kind) {
    case Kind::Body: return std::nullopt;
    case Kind::Status: return found(Found::Answered, address, answer.status);
    case Kind::TooLarge: return found(Found::TooLarge, address, answer.status);
    case Kind::BadEncoding: {
      AddressCheck check = found(Found::UnreadableEncoding, address, answer.status);
      check.detail = answer.encoding;
      return check;
    }
    case Kind::Unusable: {
      AddressCheck check = found(Found::Unusable, address);
      check.detail = answer.description;
      return check;
    }
    case Kind::Interrupted:
      if (answer.cancelled) return found(Found::Cancelled, address);
      return found(answer.deadline_passed ? Found::TookTooLong : Found::CutShort, address, answer.status);
    case Kind::Unreachable: break;
  }
  if (answer.cancelled) return found(Found::Cancelled, address);
  if (answer.redirected_to) {
    AddressCheck check = found(Found::RedirectedAway, address);
    check.scheme = *answer.redirected_to;
    return check;
  }
  if (answer.stalled || answer.deadline_passed || answer.code == CURLE_OPERATION_TIMEDOUT) {
    return found(Found::NoAnswer, address);
  }
  if (answer.code == CURLE_COULDNT_RESOLVE_HOST) return found(Found::HostNotFound, address);
  if (answer.code == CURLE_COULDNT_CONNECT && answer.os_error == ECONNREFUSED) return found(Found::Refused, address);
  AddressCheck check = found(Found::Failed, address);
  check.detail = answer.failure.substr(0, answer.failure.find(':'));
  return check;
}

}  // namespace

AddressCheck check_address(std::string_view address, std::chrono::milliseconds within, std::string_view user_agent,
                           const std::atomic<bool>* cancelled) {
  const Clock::time_point deadline = Clock::now() + within;
  ExchangeResult first = look_at(address, deadline, user_agent, cancelled);
  if (std::optional<AddressCheck> failure = failure_of(first, address)) return *failure;
  const AddressCheck answered = found(Found::Answered, address, first.status);

  // Lists read in turn, breadth first, each once.
  std::unordered_set<std::string> seen{std::string(address), first.final_address};
  std::deque<ExchangeResult> lists;
  lists.push_back(std::move(first));
  size_t followed = 0;
  while (!lists.empty()) {
    const ExchangeResult list = std::move(lists.front());
    lists.pop_front();
    if (list.start == AnswerStart::Media) continue;
    const std::vector<PlaylistEntry> entries = playlist_entries(list.body, list.final_address);
    for (const PlaylistEntry& entry : entries) {
      if (!entry.foreign) continue;
      AddressCheck check = found(Found::PlaylistLeadsAway, list.final_address);
      check.scheme = *entry.foreign;
      return check;
    }
    for (const PlaylistEntry& entry : entries) {
      if (!entry.playlist || !seen.insert(entry.address).second) continue;
      if (++followed > kMostListsFollowed) return found(Found::TooManyLists, list.final_address);
      ExchangeResult next = look_at(entry.address, deadline, user_agent, cancelled);
      if (std::optional<AddressCheck> failure = failure_of(next, entry.address)) {
        // A list that answers with an error has nothing a player reads; anything else is refused.
        if (failure->outcome == Found::Answered) continue;
        if (failure->outcome == Found::RedirectedAway) failure->outcome = Found::PlaylistLeadsAway;
        return *failure;
      }
      if (!next.final_address.empty()) seen.insert(next.final_address);
      lists.push_back(std::move(next));
    }
  }
  if (cancelled && cancelled->load()) return found(Found::Cancelled, address);
  return answered;
}

}  // namespace kerno

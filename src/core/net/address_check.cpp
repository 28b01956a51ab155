#include "net/address_check.hpp"

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "net/address.hpp"
#include "net/exchange.hpp"
#include "net/playlist_entries.hpp"

namespace kerno {

namespace {

using Clock = std::chrono::steady_clock;
using Found = AddressCheck::Outcome;

// The look goes back to its cancel flag and its deadline at least this often.
constexpr std::chrono::milliseconds kLookStep{40};

AddressCheck found(Found outcome, std::string_view address, long status = 0) {
  AddressCheck check;
  check.outcome = outcome;
  check.status = status;
  check.server = server_address(address);
  return check;
}

// As a player sends an address it read from a list: blank space and other bytes an address can't hold escaped.
std::string fetchable(std::string_view address) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(address.size());
  for (const char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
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

// A list a player reads in turn that can't be reached leads it nowhere: a mirror that is down, a rendition the
// server no longer has.
bool leads_nowhere(const AddressCheck& failure) {
  switch (failure.outcome) {
    case Found::Answered:  // an error status: its body is never read
    case Found::HostNotFound:
    case Found::Refused:
    case Found::NoAnswer: return true;
    default: return false;
  }
}

// One look: the address's answer and every list it leads to, read side by side as they arrive.
class Look {
 public:
  Look(Clock::time_point deadline, std::string_view user_agent, const std::atomic<bool>* cancelled)
      : deadline_(deadline), user_agent_(user_agent), cancelled_(cancelled) {}

  AddressCheck run(std::string_view address) {
    address_ = std::string(address);
    seen_.insert(address_);
    fetch(std::string(address));
    while (group_.running() > 0 && !verdict_) {
      if (is_cancelled()) return found(Found::Cancelled, address);
      const Clock::time_point now = Clock::now();
      if (now >= deadline_) return found(group_.answered() ? Found::TookTooLong : Found::NoAnswer, pending_server());
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now);
      for (auto& [tag, answer] : group_.step(std::min(kLookStep, left + std::chrono::milliseconds(1)))) {
        take(tag, std::move(answer));
        if (verdict_) break;
      }
      for (std::string& next : to_fetch_) fetch(std::move(next));
      to_fetch_.clear();
    }
    if (verdict_) return *verdict_;
    if (is_cancelled()) return found(Found::Cancelled, address);
    return found(Found::Answered, address, first_status_);
  }

 private:
  struct Answer {
    std::string address;
    std::unique_ptr<ListScanner> scanner;  // from the list's first bytes
    std::string from;                      // the address its bytes came from
  };

  bool is_cancelled() const { return cancelled_ && cancelled_->load(); }

  // The server of the oldest answer still awaited.
  std::string_view pending_server() const {
    return answers_.empty() ? std::string_view(address_) : std::string_view(answers_.begin()->second.address);
  }

  void fetch(std::string address) {
    const size_t tag = next_tag_++;
    Answer& answer = answers_[tag];
    answer.address = std::move(address);
    Exchange exchange;
    exchange.address = answer.address;
    // As a player asks: some servers answer a player's request otherwise than a bare one.
    exchange.headers = {"Accept: */*", "Range: bytes=0-"};
    exchange.byte_limit = kListCheckBytes;
    exchange.refuse_over_limit = true;
    exchange.judge_start = true;
    exchange.read_timeout = kCheckStallTimeout;
    exchange.connect_timeout = kCheckStallTimeout;
    exchange.deadline = deadline_;
    exchange.cancelled = cancelled_;
    exchange.user_agent = user_agent_;
    exchange.on_list_bytes = [this, &answer](std::string_view bytes, std::string_view from) {
      if (!answer.scanner) {
        answer.from = std::string(from);
        seen_.insert(answer.from);
        answer.scanner = std::make_unique<ListScanner>(answer.from);
      }
      consider(answer, answer.scanner->add(bytes));
    };
    group_.start(std::move(exchange), tag);
  }

  // Entries as a list's reading gives them: the first that leads away ends the look; lists are fetched in turn.
  void consider(const Answer& list, const std::vector<PlaylistEntry>& entries) {
    for (const PlaylistEntry& entry : entries) {
      if (verdict_) return;
      if (entry.foreign) {
        AddressCheck check = found(Found::PlaylistLeadsAway, list.from);
        check.scheme = *entry.foreign;
        verdict_ = check;
        return;
      }
      const std::optional<std::string> scheme = address_scheme(entry.address);
      // Streams of other network schemes are read by the player itself, never as a list.
      if (!entry.playlist || (scheme != "http" && scheme != "https")) continue;
      std::string address = fetchable(entry.address);
      if (!seen_.insert(address).second) continue;
      if (++followed_ > kMostListsFollowed) {
        verdict_ = found(Found::TooManyLists, list.from);
        return;
      }
      to_fetch_.push_back(std::move(address));
    }
  }

  void take(size_t tag, ExchangeResult result) {
    const auto at = answers_.find(tag);
    Answer answer = std::move(at->second);
    answers_.erase(at);
    const bool first = tag == 0;
    if (std::optional<AddressCheck> failure = failure_of(result, answer.address)) {
      if (result.deadline_passed) failure->outcome = group_.answered() ? Found::TookTooLong : Found::NoAnswer;
      if (!first) {
        if (!result.deadline_passed && leads_nowhere(*failure)) return;
        if (failure->outcome == Found::RedirectedAway) failure->outcome = Found::PlaylistLeadsAway;
      }
      verdict_ = *failure;
      return;
    }
    if (first) first_status_ = result.status;
    switch (result.start) {
      case AnswerStart::Media: return;
      case AnswerStart::Page:
        // A page where a stream should be: nothing a player plays. A list's entry that answers one leads nowhere.
        if (first) verdict_ = found(Found::NotAStream, answer.address, result.status);
        return;
      default: break;
    }
    if (!result.final_address.empty()) seen_.insert(result.final_address);
    if (!answer.scanner) {
      // Its bytes were kept, not passed on (an answer with no body to read in pieces).
      answer.from = result.final_address.empty() ? answer.address : result.final_address;
      consider(answer, playlist_entries(result.body, answer.from));
      return;
    }
    consider(answer, answer.scanner->finish());
  }

  std::string address_;
  Clock::time_point deadline_;
  std::string_view user_agent_;
  const std::atomic<bool>* cancelled_;
  ExchangeGroup group_;
  std::map<size_t, Answer> answers_;
  std::vector<std::string> to_fetch_;
  std::unordered_set<std::string> seen_;
  size_t next_tag_ = 0;
  size_t followed_ = 0;
  long first_status_ = 0;
  std::optional<AddressCheck> verdict_;
};

}  // namespace

AddressCheck check_address(std::string_view address, std::chrono::milliseconds within, std::string_view user_agent,
                           const std::atomic<bool>* cancelled) {
  Look look(Clock::now() + within, user_agent, cancelled);
  return look.run(address);
}

}  // namespace kerno

/*
 * Supplies the fetch functions the Xtream requests go through: the live one over HTTP, and one
 * that replays saved answers by action name; fetch_json joins a fetch with provider JSON parsing.
 */
#include "xtream/fetch.hpp"

#include <algorithm>
#include <memory>
#include <mutex>

#include "json/dynamic.hpp"

namespace kerno {

const XtreamFetch& http_fetch() {
  // Built once and returned by reference, so every default argument shares one function object;
  // bodies are capped at kJsonByteLimit.
  static const XtreamFetch fetch = [](const std::string& address, const ByteCallback& on_total,
                                      const ByteCallback& on_bytes) {
    return http_get(address, kJsonByteLimit, kProviderReadTimeout, on_total, on_bytes);
  };
  return fetch;
}

Result<Json> fetch_json(const XtreamFetch& fetch, const std::string& address, const ByteCallback& on_total,
                        const ByteCallback& on_bytes) {
  auto body = fetch(address, on_total, on_bytes);
  if (!body) return fail(body.error());
  return parse_provider_json(std::move(body).value());
}

std::string xtream_action_of(std::string_view address) {
  auto query = address.find('?');
  if (query == std::string_view::npos) return {};
  std::string_view rest = address.substr(query + 1);
  while (!rest.empty()) {
    std::string_view pair = rest.substr(0, rest.find('&'));
    // The first pair starting with action= wins, e.g. "?username=a&action=get_vod_info" gives
    // "get_vod_info"; no query or no such pair gives empty text.
    if (pair.starts_with("action=")) return std::string(pair.substr(7));
    if (pair.size() == rest.size()) break;
    rest.remove_prefix(pair.size() + 1);
  }
  return {};
}

XtreamFetch saved_answers_fetch(SavedAnswers answers) {
  struct Shared {
    std::mutex lock;
    SavedAnswers answers;
  };
  // Copies of the returned function share this one map and lock, so an answer taken through one
  // copy is gone for all.
  auto shared = std::make_shared<Shared>();
  shared->answers = std::move(answers);
  return [shared](const std::string& address, const ByteCallback& on_total,
                  const ByteCallback& on_bytes) -> Result<std::string> {
    std::string body;
    {
      std::lock_guard guard(shared->lock);
      auto found = shared->answers.find(xtream_action_of(address));
      if (found == shared->answers.end()) {
        return fail("Nothing was found at that address (HTTP 404). Check the address with your provider.");
      }
      body = std::move(found->second);
      // Erased once handed out: a second request for the same action gets the 404 sentence.
      shared->answers.erase(found);
    }
    // Callbacks run outside the lock: first the total, then the body in blocks of at most
    // kReadBlock; an empty body reports a total of 0 and no blocks.
    on_total(body.size());
    for (uint64_t left = body.size(); left > 0;) {
      uint64_t block = std::min<uint64_t>(left, kReadBlock);
      on_bytes(block);
      left -= block;
    }
    return body;
  };
}

}  // namespace kerno

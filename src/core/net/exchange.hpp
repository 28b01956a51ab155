#pragma once
// One request of the HTTP layer, for the modules of `net` that build on it. Other modules call the functions of
// `net/http.hpp`.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/curl_library.hpp"
#include "net/http.hpp"
#include "net/playlist_entries.hpp"

namespace kerno {

struct Exchange {
  std::string_view method = "GET";
  std::string_view address;
  std::vector<std::string> headers;
  const std::string* body = nullptr;  // POST body
  uint64_t byte_limit = 0;
  // Over the limit a body is refused (TooLarge), not cut; one announced longer is refused before any is read.
  bool refuse_over_limit = false;
  // No byte moved for this long ends the exchange.
  std::chrono::milliseconds read_timeout{0};
  std::chrono::milliseconds connect_timeout = kConnectTimeout;
  // The whole exchange ends by then, however the server drips.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  const std::atomic<bool>* cancelled = nullptr;
  std::string_view user_agent = kUserAgent;
  const ByteCallback* on_total = &no_progress();
  const ByteCallback* on_bytes = &no_progress();
  // The first bytes, type and address tell a stream or a page of text (reading stops there, `start` Media or Page)
  // from a list, which is read whole within the limit (`start` List).
  bool judge_start = false;
  // With `judge_start`: a list's bytes, from its first, are handed here as they come instead of being kept in `body`,
  // with the address they came from (after redirects).
  std::function<void(std::string_view bytes, std::string_view from)> on_list_bytes;
};

struct ExchangeResult {
  // Unusable: the HTTP library cannot be used, or refused a setting a request relies on; `description` is the
  // whole sentence, never the network's. BadEncoding: with `judge_start`, a Content-Encoding other than gzip.
  enum class Kind { Body, Status, Unreachable, Interrupted, TooLarge, Unusable, BadEncoding } kind = Kind::Body;
  long status = 0;
  std::string description;  // for Unreachable, Interrupted and Unusable
  std::string failure;      // Unreachable: the description without the server it names first
  std::string body;
  // Unreachable and Interrupted: what stopped the exchange.
  CURLcode code = CURLE_OK;
  bool stalled = false;
  bool deadline_passed = false;
  bool cancelled = false;
  long os_error = 0;
  std::optional<std::string> redirected_to;  // the scheme of a redirect that was not followed
  std::string encoding;                      // BadEncoding: the encoding named, as a short token
  // With `Exchange::judge_start`: the address the answer came from, and what it is.
  std::string final_address;
  AnswerStart start = AnswerStart::Undecided;
};

ExchangeResult perform(const Exchange& exchange);

// Exchanges run side by side over shared connections, each with its own limits, on the calling thread. A step
// returns within the time it is given, so the caller sees a cancel or its deadline between steps.
class ExchangeGroup {
 public:
  ExchangeGroup();
  ~ExchangeGroup();
  ExchangeGroup(const ExchangeGroup&) = delete;
  ExchangeGroup& operator=(const ExchangeGroup&) = delete;

  // At most this many connections to one server at once; more exchanges wait for one to come free.
  static constexpr long kConnectionsPerServer = 8;

  // Starts one; its `tag` comes back with its result. An exchange that cannot start finishes at the next step.
  void start(Exchange exchange, size_t tag);
  // Moves the transfers on, waiting at most `most` for the network, and gives the exchanges that ended.
  std::vector<std::pair<size_t, ExchangeResult>> step(std::chrono::milliseconds most);
  // Exchanges started and not yet given back.
  size_t running() const;
  // Whether any exchange has had an answer's first line from its server.
  bool answered() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kerno

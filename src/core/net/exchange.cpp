#include "net/exchange.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <variant>

#include "net/address.hpp"
#include "platform/memory.hpp"
#include "text/ascii.hpp"

namespace kerno {

namespace {

using Clock = std::chrono::steady_clock;

std::string_view failure_kind(CURLcode code, bool stalled) {
  if (stalled) return "Timeout";
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return "Unknown Scheme";
    case CURLE_URL_MALFORMAT: return "Bad URL";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return "Dns Failed";
    case CURLE_COULDNT_CONNECT: return "Connection Failed";
    case CURLE_OPERATION_TIMEDOUT: return "Timeout";
    case CURLE_TOO_MANY_REDIRECTS: return "Too Many Redirects";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return "Tls Failed";
    case CURLE_WEIRD_SERVER_REPLY: return "Bad Header";
    case CURLE_BAD_CONTENT_ENCODING: return "Bad Encoding";
    default: return "Network Error";
  }
}

struct Transfer {
  const CurlLibrary* curl = nullptr;
  CURL* handle = nullptr;
  const Exchange* exchange = nullptr;
  uint64_t allowance = 0;
  std::string body;
  uint64_t unreported = 0;
  bool final_headers = false;
  long status = 0;
  bool refused = false;
  bool limit_reached = false;
  bool stalled = false;
  bool deadline_passed = false;
  bool cancelled = false;
  bool heard = false;  // a line of an answer came
  std::string bad_encoding;
  std::string content_type;
  AnswerStart start = AnswerStart::Undecided;
  std::optional<std::string> redirect_scheme;  // of the last redirect's "Location", when it names one
  Clock::time_point last_activity = Clock::now();
  curl_off_t last_down = -1;
  curl_off_t last_up = -1;
  std::exception_ptr error;

  void touch() { last_activity = Clock::now(); }

  void report_blocks(bool everything) {
    while (unreported >= kReadBlock) {
      (*exchange->on_bytes)(kReadBlock);
      unreported -= kReadBlock;
    }
    if (everything && unreported > 0) {
      (*exchange->on_bytes)(unreported);
      unreported = 0;
    }
  }

  std::optional<std::string> header(const char* name) const {
    curl_header* found = nullptr;
    if (curl->easy_header(handle, name, 0, CURLH_HEADER, -1, &found) != CURLHE_OK || found == nullptr) {
      return std::nullopt;
    }
    return std::string(found->value);
  }
};

std::optional<uint64_t> parse_content_length(std::string_view text) {
  return parse_unsigned_decimal(trim_ascii(text));
}

// Room after a body for the JSON parser, which reads a little past the end.
constexpr size_t kParserPadding = 64;
// Below this the body grows by doubling; past it, it takes room for all it may still receive at once, as a later
// growth would copy a large body and hold it twice for a moment.
constexpr uint64_t kDoublingEnds = uint64_t{64} << 20;

void take_room(Transfer& transfer, uint64_t room) {
  transfer.body.reserve(static_cast<size_t>(room) + kParserPadding);
  platform::advise_large_pages(transfer.body.data(), transfer.body.capacity());
}

// Spares copies as a large answer grows. Capped, as the announcement is the server's word; room not written costs
// no memory.
void reserve_body(Transfer& transfer, uint64_t announced) {
  constexpr uint64_t kMostReserved = uint64_t{256} << 20;
  uint64_t room = std::min({announced, transfer.allowance, kMostReserved});
  if (room < kReadBlock) return;
  take_room(transfer, room);
}

// Never past the allowance: a body's memory stays near the limit, whatever was announced.
void make_room(Transfer& transfer, size_t more) {
  const std::string& body = transfer.body;
  const uint64_t needed = uint64_t{body.size()} + more;
  if (needed + kParserPadding <= body.capacity()) return;
  const uint64_t most = uint64_t{body.size()} + transfer.allowance;
  uint64_t room = std::max<uint64_t>(needed, uint64_t{body.capacity()} * 2);
  if (room > kDoublingEnds) room = most;
  take_room(transfer, std::clamp(room, needed, most));
}

// The address the answer came from, after redirects.
std::string_view effective_address(const Transfer& transfer) {
  char* address = nullptr;
  transfer.curl->easy_getinfo(transfer.handle, CURLINFO_EFFECTIVE_URL, &address);
  return address ? std::string_view(address) : transfer.exchange->address;
}

// The path of the address the answer came from, after redirects.
std::string answer_path(const Transfer& transfer) {
  char* address = nullptr;
  transfer.curl->easy_getinfo(transfer.handle, CURLINFO_EFFECTIVE_URL, &address);
  if (address == nullptr) return {};
  const std::string_view whole(address);
  return std::string(whole.substr(0, whole.find_first_of("?#")));
}

// A name of letters, digits and "-._" from a header, short enough for a sentence; "?" for anything else.
std::string header_token(std::string_view value) {
  value = trim_ascii(value);
  std::string token;
  for (const char c : value.substr(0, 24)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_ascii_digit(c) || c == '-' ||
                       c == '.' || c == '_';
    if (!plain) return "?";
    token += c;
  }
  return token.empty() || value.size() > 24 ? std::string("?") : token;
}

// Decided on the bytes so far; `whole`: the body has ended. A list's bytes then go on to the exchange's reader
// when it has one, from the first.
void judge_start(Transfer& transfer, bool whole) {
  if (transfer.start != AnswerStart::Undecided) return;
  transfer.start = judge_answer_start(transfer.body, transfer.content_type, answer_path(transfer), whole);
  if (transfer.start == AnswerStart::List && transfer.exchange->on_list_bytes) {
    transfer.exchange->on_list_bytes(transfer.body, effective_address(transfer));
    transfer.body = std::string();
  }
}

// Called at the blank line that ends the headers of the final answer.
bool on_final_headers(Transfer& transfer) {
  transfer.final_headers = true;
  if (transfer.status >= 400) {
    transfer.refused = true;
    return false;  // the body is dropped unread
  }
  auto encoding = transfer.header("Content-Encoding");
  if (transfer.exchange->judge_start) {
    transfer.content_type = transfer.header("Content-Type").value_or("");
    // Only what the request offered is read: another encoding hides the body from the look.
    if (encoding) {
      const std::string_view named = trim_ascii(*encoding);
      if (!equals_ignoring_ascii_case(named, "identity") && !equals_ignoring_ascii_case(named, "gzip") &&
          !equals_ignoring_ascii_case(named, "x-gzip")) {
        transfer.bad_encoding = header_token(named);
        return false;
      }
    }
  }
  if (!encoding || equals_ignoring_ascii_case(trim_ascii(*encoding), "identity")) {
    if (auto length = transfer.header("Content-Length")) {
      if (auto total = parse_content_length(*length)) {
        (*transfer.exchange->on_total)(*total);
        // A stream's length says nothing of what the look reads of it.
        if (transfer.exchange->refuse_over_limit && !transfer.exchange->judge_start &&
            *total > transfer.exchange->byte_limit) {
          transfer.limit_reached = true;
          return false;
        }
        reserve_body(transfer, *total);
      }
    }
  }
  if (transfer.allowance == 0) {
    transfer.limit_reached = true;
    return false;
  }
  return true;
}

size_t header_callback(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  transfer.touch();
  transfer.heard = true;
  try {
    std::string_view line(data, length);
    if (line != "\r\n" && line != "\n") return length;
    long status = 0;
    transfer.curl->easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) return length;  // interim answer
    if (status >= 300 && status < 400) {
      if (auto location = transfer.header("Location")) {
        transfer.redirect_scheme = address_scheme(trim_ascii(*location));
        return length;  // followed
      }
    }
    transfer.status = status;
    return on_final_headers(transfer) ? length : 0;
  } catch (...) {
    transfer.error = std::current_exception();
    return 0;
  }
}

// The exchange's deadline has passed or its caller cancelled it: noted on the transfer, which then ends.
bool told_to_stop(Transfer& transfer, Clock::time_point now) {
  if (transfer.exchange->deadline && now >= *transfer.exchange->deadline) {
    transfer.deadline_passed = true;
    return true;
  }
  if (transfer.exchange->cancelled && transfer.exchange->cancelled->load()) {
    transfer.cancelled = true;
    return true;
  }
  return false;
}

size_t write_callback(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  transfer.touch();
  try {
    if (!transfer.final_headers) {
      transfer.curl->easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &transfer.status);
      if (!on_final_headers(transfer)) return 0;
    }
    if (transfer.refused || transfer.limit_reached) return 0;
    size_t taken = static_cast<size_t>(std::min<uint64_t>(length, transfer.allowance));
    const bool passed_on = transfer.start == AnswerStart::List && transfer.exchange->on_list_bytes;
    if (passed_on) {
      // The library may hand over many blocks before it calls the progress check: a cancel or the deadline is
      // seen between any two.
      if (told_to_stop(transfer, Clock::now())) return 0;
      transfer.exchange->on_list_bytes(std::string_view(data, taken), effective_address(transfer));
    } else {
      make_room(transfer, taken);
      transfer.body.append(data, taken);
    }
    transfer.allowance -= taken;
    transfer.unreported += taken;
    transfer.report_blocks(false);
    if (transfer.exchange->judge_start) {
      judge_start(transfer, false);
      if (transfer.start == AnswerStart::Media || transfer.start == AnswerStart::Page) {
        transfer.limit_reached = true;  // a stream, or a page: nothing in it a player reads on
        return 0;
      }
    }
    if (transfer.allowance == 0) {
      // The rest of the body stays unread.
      transfer.report_blocks(true);
      transfer.limit_reached = true;
      return 0;
    }
    return length;
  } catch (...) {
    transfer.error = std::current_exception();
    return 0;
  }
}

// A per-read timeout: no byte moved for that long stops the transfer (while connecting, the connect timeout rules).
int progress_callback(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (down != transfer.last_down || up != transfer.last_up) {
    transfer.last_down = down;
    transfer.last_up = up;
    transfer.touch();
  }
  curl_off_t connected = 0;
  transfer.curl->easy_getinfo(transfer.handle, CURLINFO_CONNECT_TIME_T, &connected);
  if (connected == 0) transfer.touch();
  const Clock::time_point now = Clock::now();
  if (now - transfer.last_activity >= transfer.exchange->read_timeout) {
    transfer.stalled = true;
    return 1;
  }
  return told_to_stop(transfer, now) ? 1 : 0;
}

struct CurlHandle {
  const CurlLibrary& api;
  CURL* handle = api.easy_init();
  curl_slist* headers = nullptr;
  ~CurlHandle() {
    if (handle) api.easy_cleanup(handle);
    if (headers) api.slist_free_all(headers);
  }
};

// What the library keeps pointers to for the whole transfer.
struct RequestText {
  std::string address;
  std::string user_agent;
  char* error;  // CURL_ERROR_SIZE bytes
};

// The settings every request relies on (only http and https, no proxy from the environment, the byte limit, the
// read watchdog and the deadline in the callbacks). Any the library refuses ends the request unsent: the refused
// setting's name and the library's word for it.
std::optional<std::string> set_request_options(const CurlLibrary& api, CurlHandle& curl, const Exchange& exchange,
                                               Transfer& transfer, const RequestText& text) {
  CURL* h = curl.handle;
  for (const std::string& header : exchange.headers) curl.headers = api.slist_append(curl.headers, header.c_str());
  std::optional<std::string> refused;
  auto require = [&](CURLoption option, const char* name, auto value) {
    if (refused) return;
    if (const CURLcode code = api.easy_setopt(h, option, value); code != CURLE_OK) {
      refused = std::string(name) + " (" + api.easy_strerror(code) + ")";
    }
  };
  // An address the library will not take fails the transfer as a bad address.
  api.easy_setopt(h, CURLOPT_URL, text.address.c_str());
  require(CURLOPT_HTTPHEADER, "CURLOPT_HTTPHEADER", curl.headers);
  api.easy_setopt(h, CURLOPT_USERAGENT, text.user_agent.c_str());
  api.easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
  require(CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION", 1L);
  require(CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS", kMaxRedirects);
  require(CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR", "http,https");
  require(CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR", "http,https");
  require(CURLOPT_PROXY, "CURLOPT_PROXY", "");
  require(CURLOPT_NOSIGNAL, "CURLOPT_NOSIGNAL", 1L);
  std::chrono::milliseconds connect_timeout = exchange.connect_timeout;
  if (exchange.deadline) {
    // The progress callback ends a transfer at its deadline; the library's own total timeout backs it up (name
    // lookup and connecting call no callback on some builds).
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*exchange.deadline - Clock::now());
    const std::chrono::milliseconds total = std::max(left, std::chrono::milliseconds(1));
    connect_timeout = std::min(connect_timeout, total);
    require(CURLOPT_TIMEOUT_MS, "CURLOPT_TIMEOUT_MS", long(total.count()));
  }
  require(CURLOPT_CONNECTTIMEOUT_MS, "CURLOPT_CONNECTTIMEOUT_MS", long(connect_timeout.count()));
  api.easy_setopt(h, CURLOPT_BUFFERSIZE, long(kReadBlock));
  api.easy_setopt(h, CURLOPT_ERRORBUFFER, text.error);
  require(CURLOPT_HEADERFUNCTION, "CURLOPT_HEADERFUNCTION", header_callback);
  require(CURLOPT_HEADERDATA, "CURLOPT_HEADERDATA", &transfer);
  require(CURLOPT_WRITEFUNCTION, "CURLOPT_WRITEFUNCTION", write_callback);
  require(CURLOPT_WRITEDATA, "CURLOPT_WRITEDATA", &transfer);
  require(CURLOPT_XFERINFOFUNCTION, "CURLOPT_XFERINFOFUNCTION", progress_callback);
  require(CURLOPT_XFERINFODATA, "CURLOPT_XFERINFODATA", &transfer);
  require(CURLOPT_NOPROGRESS, "CURLOPT_NOPROGRESS", 0L);
  if (exchange.method == "POST") {
    require(CURLOPT_POST, "CURLOPT_POST", 1L);
    static const std::string nothing;
    const std::string& body = exchange.body ? *exchange.body : nothing;
    require(CURLOPT_POSTFIELDSIZE_LARGE, "CURLOPT_POSTFIELDSIZE_LARGE", curl_off_t(body.size()));
    require(CURLOPT_POSTFIELDS, "CURLOPT_POSTFIELDS", body.data());
  }
  return refused;
}

// A transfer that ended before its body did: cut short, stalled, past its deadline, cancelled or unreachable.
ExchangeResult broken_off(const CurlLibrary& api, const Exchange& exchange, const Transfer& transfer, CURLcode code,
                          const char* error_text) {
  ExchangeResult outcome;
  // The library's own total timeout, set from the deadline, may end the transfer before the callback sees it.
  // (Its connect timeout, which may be shorter, gives the same code.)
  const bool out_of_time =
      transfer.deadline_passed || (exchange.deadline && code == CURLE_OPERATION_TIMEDOUT &&
                                   Clock::now() + std::chrono::milliseconds(100) >= *exchange.deadline);
  std::string detail;
  if (transfer.stalled) {
    detail = "no data received for " + std::to_string(exchange.read_timeout.count()) + " ms";
  } else if (out_of_time) {
    detail = "the time allowed ran out";
  } else if (transfer.cancelled) {
    detail = "cancelled";
  } else {
    detail = error_text[0] ? error_text : api.easy_strerror(code);
  }
  const bool timed_out = transfer.stalled || out_of_time || code == CURLE_OPERATION_TIMEDOUT;
  outcome.code = code;
  outcome.stalled = transfer.stalled;
  outcome.deadline_passed = out_of_time;
  outcome.cancelled = transfer.cancelled;
  api.easy_getinfo(transfer.handle, CURLINFO_OS_ERRNO, &outcome.os_error);
  if (code == CURLE_UNSUPPORTED_PROTOCOL && transfer.redirect_scheme && *transfer.redirect_scheme != "http" &&
      *transfer.redirect_scheme != "https") {
    outcome.redirected_to = transfer.redirect_scheme;
  }
  std::string what = std::string(failure_kind(code, timed_out)) + ": " + detail;
  if (transfer.final_headers) {
    outcome.kind = ExchangeResult::Kind::Interrupted;
    outcome.status = transfer.status;
    outcome.description = what;
  } else {
    outcome.kind = ExchangeResult::Kind::Unreachable;
    outcome.failure = what;
    outcome.description = server_address(exchange.address) + ": " + what;
  }
  return outcome;
}

}  // namespace

namespace {

// One exchange in flight, with everything the library keeps pointers to until it ends.
struct Request {
  Exchange exchange;
  CurlHandle curl;
  Transfer transfer;
  char error_text[CURL_ERROR_SIZE] = {};
  RequestText text;

  Request(const CurlLibrary& api, Exchange from)
      : exchange(std::move(from)),
        curl{api},
        text{std::string(exchange.address), std::string(exchange.user_agent), error_text} {
    exchange.address = text.address;
    exchange.user_agent = text.user_agent;
  }
};

ExchangeResult unusable(std::string description) {
  ExchangeResult outcome;
  outcome.kind = ExchangeResult::Kind::Unusable;
  outcome.description = std::move(description);
  return outcome;
}

// A request set up to be sent, or the result that ends it unsent.
std::variant<std::unique_ptr<Request>, ExchangeResult> prepare(Exchange exchange) {
  const Result<CurlLibrary>& library = curl_library();
  if (!library) return unusable(library.error());
  const CurlLibrary& api = *library;
  auto request = std::make_unique<Request>(api, std::move(exchange));
  if (!request->curl.handle) {
    ExchangeResult outcome;
    outcome.kind = ExchangeResult::Kind::Unreachable;
    outcome.failure = "Network Error: the HTTP client could not start";
    outcome.description = server_address(request->exchange.address) + ": " + outcome.failure;
    return outcome;
  }
  Transfer& transfer = request->transfer;
  transfer.curl = &api;
  transfer.handle = request->curl.handle;
  transfer.exchange = &request->exchange;
  // One byte over the limit tells a body that is too long.
  transfer.allowance = request->exchange.byte_limit + (request->exchange.refuse_over_limit ? 1 : 0);
  if (std::optional<std::string> refused =
          set_request_options(api, request->curl, request->exchange, transfer, request->text)) {
    return unusable(unusable_curl("it refused " + *refused + "."));
  }
  transfer.touch();
  return request;
}

// What a transfer that the library ended with `code` comes to.
ExchangeResult conclude(Request& request, CURLcode code) {
  const CurlLibrary& api = *request.transfer.curl;
  const Exchange& exchange = request.exchange;
  Transfer& transfer = request.transfer;
  if (transfer.error) std::rethrow_exception(transfer.error);
  ExchangeResult outcome;
  if (exchange.judge_start) {
    char* final_address = nullptr;
    api.easy_getinfo(request.curl.handle, CURLINFO_EFFECTIVE_URL, &final_address);
    outcome.final_address = final_address ? final_address : request.text.address;
  }

  if (transfer.refused) {
    outcome.kind = ExchangeResult::Kind::Status;
    outcome.status = transfer.status;
    return outcome;
  }
  if (!transfer.bad_encoding.empty()) {
    outcome.kind = ExchangeResult::Kind::BadEncoding;
    outcome.status = transfer.status;
    outcome.encoding = transfer.bad_encoding;
    return outcome;
  }
  if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer.limit_reached)) {
    if (!transfer.final_headers) {
      // An answer without a body: its headers ended the exchange.
      api.easy_getinfo(request.curl.handle, CURLINFO_RESPONSE_CODE, &transfer.status);
      if (transfer.status >= 400) {
        outcome.kind = ExchangeResult::Kind::Status;
        outcome.status = transfer.status;
        return outcome;
      }
    }
    transfer.report_blocks(true);
    outcome.status = transfer.status;
    const bool ended_early = transfer.start == AnswerStart::Media || transfer.start == AnswerStart::Page;
    if (exchange.refuse_over_limit && transfer.limit_reached && !ended_early) {
      outcome.kind = ExchangeResult::Kind::TooLarge;
      return outcome;
    }
    if (exchange.judge_start) judge_start(transfer, true);
    outcome.start = transfer.start;
    outcome.body = std::move(transfer.body);
    return outcome;
  }
  return broken_off(api, exchange, transfer, code, request.error_text);
}

}  // namespace

ExchangeResult perform(const Exchange& exchange) {
  auto prepared = prepare(exchange);
  if (auto* outcome = std::get_if<ExchangeResult>(&prepared)) return std::move(*outcome);
  Request& request = *std::get<std::unique_ptr<Request>>(prepared);
  const CURLcode code = request.transfer.curl->easy_perform(request.curl.handle);
  return conclude(request, code);
}

struct ExchangeGroup::State {
  const CurlLibrary* api = nullptr;
  CURLM* multi = nullptr;
  std::map<CURL*, std::pair<size_t, std::unique_ptr<Request>>> running;
  std::vector<std::pair<size_t, ExchangeResult>> ended;  // before they were sent
  bool heard = false;                                     // an exchange that ended had an answer
};

ExchangeGroup::ExchangeGroup() : state_(std::make_unique<State>()) {
  const Result<CurlLibrary>& library = curl_library();
  if (!library) return;
  state_->api = &*library;
  state_->multi = state_->api->multi_init();
  if (state_->multi) {
    state_->api->multi_setopt(state_->multi, CURLMOPT_MAX_HOST_CONNECTIONS, kConnectionsPerServer);
  }
}

ExchangeGroup::~ExchangeGroup() {
  if (!state_->multi) return;
  for (auto& [handle, entry] : state_->running) state_->api->multi_remove_handle(state_->multi, handle);
  state_->running.clear();
  state_->api->multi_cleanup(state_->multi);
}

void ExchangeGroup::start(Exchange exchange, size_t tag) {
  if (!state_->multi) {
    const Result<CurlLibrary>& library = curl_library();
    state_->ended.emplace_back(tag, unusable(library ? unusable_curl("it could not start a group of transfers.")
                                                     : library.error()));
    return;
  }
  auto prepared = prepare(std::move(exchange));
  if (auto* outcome = std::get_if<ExchangeResult>(&prepared)) {
    state_->ended.emplace_back(tag, std::move(*outcome));
    return;
  }
  auto request = std::move(std::get<std::unique_ptr<Request>>(prepared));
  CURL* handle = request->curl.handle;
  if (state_->api->multi_add_handle(state_->multi, handle) != CURLM_OK) {
    state_->ended.emplace_back(tag, unusable(unusable_curl("it refused a transfer.")));
    return;
  }
  state_->running.emplace(handle, std::make_pair(tag, std::move(request)));
}

std::vector<std::pair<size_t, ExchangeResult>> ExchangeGroup::step(std::chrono::milliseconds most) {
  std::vector<std::pair<size_t, ExchangeResult>> ended = std::move(state_->ended);
  state_->ended.clear();
  if (state_->running.empty() || !ended.empty()) return ended;
  const CurlLibrary& api = *state_->api;
  int active = 0;
  api.multi_perform(state_->multi, &active);
  int left = 0;
  while (CURLMsg* message = api.multi_info_read(state_->multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    auto found = state_->running.find(message->easy_handle);
    if (found == state_->running.end()) continue;
    const CURLcode code = message->data.result;
    api.multi_remove_handle(state_->multi, found->first);
    auto [tag, request] = std::move(found->second);
    state_->running.erase(found);
    state_->heard = state_->heard || request->transfer.heard;
    ended.emplace_back(tag, conclude(*request, code));
  }
  if (ended.empty() && !state_->running.empty()) {
    api.multi_poll(state_->multi, nullptr, 0, static_cast<int>(std::max<int64_t>(most.count(), 0)), nullptr);
  }
  return ended;
}

size_t ExchangeGroup::running() const { return state_->running.size() + state_->ended.size(); }

bool ExchangeGroup::answered() const {
  if (state_->heard) return true;
  for (const auto& [handle, entry] : state_->running) {
    if (entry.second->transfer.heard) return true;
  }
  return false;
}

}  // namespace kerno

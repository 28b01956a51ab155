#include "net/http.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

#include "json/dynamic.hpp"
#include "net/address.hpp"
#include "net/curl_library.hpp"
#include "net/playlist_entries.hpp"
#include "platform/memory.hpp"
#include "text/ascii.hpp"

namespace kerno {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kUnreachable = "Couldn't reach the server. Check the address and your internet connection. ({})";
constexpr std::string_view kUnreadable = kUnreadableAnswer;
constexpr std::string_view kServiceUnexpected = "The pairing service sent an unexpected answer.";

std::string fill(std::string_view pattern, std::string_view value) {
  std::string out(pattern);
  auto at = out.find("{}");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

std::string status_sentence(long status) {
  std::string number = std::to_string(status);
  if (status == 401 || status == 403) {
    return fill("The provider refused access (HTTP {}). Check your login details and that your subscription is active.",
                number);
  }
  if (status == 404) return "Nothing was found at that address (HTTP 404). Check the address with your provider.";
  if (status == 429) return "The provider is limiting requests right now (HTTP 429). Wait a minute and try again.";
  if (status >= 500 && status <= 599) return fill("The provider's server had a problem (HTTP {}). Try again later.", number);
  return fill("The server answered with an error (HTTP {}).", number);
}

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

struct Outcome {
  // Unusable: the HTTP library cannot be used, or refused a setting a request relies on; `description` is the
  // whole sentence, never the network's.
  enum class Kind { Body, Status, Unreachable, Interrupted, TooLarge, Unusable } kind = Kind::Body;
  long status = 0;
  std::string description;  // for Unreachable, Interrupted and Unusable
  std::string failure;      // Unreachable: the description without the server it names first
  std::string body;
  // Unreachable: what stopped the exchange.
  CURLcode code = CURLE_OK;
  bool stalled = false;
  long os_error = 0;
  std::optional<std::string> redirected_to;  // the scheme of a redirect that was not followed
  // With `Exchange::sniff_playlist`: the address the answer came from, and whether the answer is a playlist.
  std::string final_address;
  bool playlist = false;
};

struct Exchange {
  std::string_view method = "GET";
  std::string_view address;
  std::vector<std::string> headers;
  const std::string* body = nullptr;  // POST body
  uint64_t byte_limit = 0;
  // Over the limit a body is refused (TooLarge), not cut; one announced longer is refused before any is read.
  bool refuse_over_limit = false;
  std::chrono::milliseconds read_timeout{0};
  std::chrono::milliseconds connect_timeout = kConnectTimeout;
  std::string_view user_agent = kUserAgent;
  const ByteCallback* on_total = &no_progress();
  const ByteCallback* on_bytes = &no_progress();
  // The body is read on (to the limit) only when the answer is a playlist; a stream stops after its first bytes.
  bool sniff_playlist = false;
};

// Enough of an answer to tell whether it begins with "#EXTM3U".
constexpr size_t kPlaylistSniffBytes = 64;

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
  bool playlist_named = false;  // its type or its address says it is a playlist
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

bool named_as_playlist(const Transfer& transfer) {
  if (auto type = transfer.header("Content-Type")) {
    std::string lower;
    for (const char c : *type) lower += ascii_lower(c);
    if (lower.find("mpegurl") != std::string::npos) return true;
  }
  char* address = nullptr;
  transfer.curl->easy_getinfo(transfer.handle, CURLINFO_EFFECTIVE_URL, &address);
  if (address == nullptr) return false;
  std::string_view path(address);
  path = path.substr(0, path.find_first_of("?#"));
  auto ends_with = [&](std::string_view end) {
    return path.size() >= end.size() && equals_ignoring_ascii_case(path.substr(path.size() - end.size()), end);
  };
  return ends_with(".m3u8") || ends_with(".m3u");
}

// Called at the blank line that ends the headers of the final answer.
bool on_final_headers(Transfer& transfer) {
  transfer.final_headers = true;
  if (transfer.status >= 400) {
    transfer.refused = true;
    return false;  // the body is dropped unread
  }
  if (transfer.exchange->sniff_playlist) transfer.playlist_named = named_as_playlist(transfer);
  auto encoding = transfer.header("Content-Encoding");
  if (!encoding || equals_ignoring_ascii_case(trim_ascii(*encoding), "identity")) {
    if (auto length = transfer.header("Content-Length")) {
      if (auto total = parse_content_length(*length)) {
        (*transfer.exchange->on_total)(*total);
        if (transfer.exchange->refuse_over_limit && *total > transfer.exchange->byte_limit) {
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
    make_room(transfer, taken);
    transfer.body.append(data, taken);
    transfer.allowance -= taken;
    transfer.unreported += taken;
    transfer.report_blocks(false);
    if (transfer.exchange->sniff_playlist && !transfer.playlist_named &&
        transfer.body.size() >= kPlaylistSniffBytes && !looks_like_playlist(transfer.body)) {
      transfer.limit_reached = true;  // a stream: nothing in it to look at
      return 0;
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
  if (Clock::now() - transfer.last_activity >= transfer.exchange->read_timeout) {
    transfer.stalled = true;
    return 1;
  }
  return 0;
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

Outcome perform(const Exchange& exchange) {
  Outcome outcome;
  const Result<CurlLibrary>& library = curl_library();
  if (!library) {
    outcome.kind = Outcome::Kind::Unusable;
    outcome.description = library.error();
    return outcome;
  }
  const CurlLibrary& api = *library;
  CurlHandle curl{api};
  if (!curl.handle) {
    outcome.kind = Outcome::Kind::Unreachable;
    outcome.failure = "Network Error: the HTTP client could not start";
    outcome.description = server_address(exchange.address) + ": " + outcome.failure;
    return outcome;
  }
  Transfer transfer;
  transfer.curl = &api;
  transfer.handle = curl.handle;
  transfer.exchange = &exchange;
  // One byte over the limit tells a body that is too long.
  transfer.allowance = exchange.byte_limit + (exchange.refuse_over_limit ? 1 : 0);
  char error_text[CURL_ERROR_SIZE] = {};
  std::string address(exchange.address);
  CURL* h = curl.handle;

  for (const std::string& header : exchange.headers) curl.headers = api.slist_append(curl.headers, header.c_str());
  // A setting the request relies on (only http and https, no proxy from the environment, the byte limit and the
  // read watchdog in the callbacks) that the library refuses ends the request unsent.
  const char* refused = nullptr;
  CURLcode refusal = CURLE_OK;
  auto require = [&](CURLoption option, const char* name, auto value) {
    if (refused) return;
    if (const CURLcode code = api.easy_setopt(h, option, value); code != CURLE_OK) {
      refused = name;
      refusal = code;
    }
  };
  // An address the library will not take fails the transfer as a bad address.
  api.easy_setopt(h, CURLOPT_URL, address.c_str());
  require(CURLOPT_HTTPHEADER, "CURLOPT_HTTPHEADER", curl.headers);
  const std::string user_agent(exchange.user_agent);
  api.easy_setopt(h, CURLOPT_USERAGENT, user_agent.c_str());
  api.easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
  require(CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION", 1L);
  require(CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS", kMaxRedirects);
  require(CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR", "http,https");
  require(CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR", "http,https");
  require(CURLOPT_PROXY, "CURLOPT_PROXY", "");
  require(CURLOPT_NOSIGNAL, "CURLOPT_NOSIGNAL", 1L);
  require(CURLOPT_CONNECTTIMEOUT_MS, "CURLOPT_CONNECTTIMEOUT_MS", long(exchange.connect_timeout.count()));
  api.easy_setopt(h, CURLOPT_BUFFERSIZE, long(kReadBlock));
  api.easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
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
  if (refused) {
    outcome.kind = Outcome::Kind::Unusable;
    outcome.description =
        unusable_curl("it refused " + std::string(refused) + " (" + api.easy_strerror(refusal) + ").");
    return outcome;
  }

  transfer.touch();
  CURLcode code = api.easy_perform(h);
  if (transfer.error) std::rethrow_exception(transfer.error);
  if (exchange.sniff_playlist) {
    char* final_address = nullptr;
    api.easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &final_address);
    outcome.final_address = final_address ? final_address : address;
  }

  if (transfer.refused) {
    outcome.kind = Outcome::Kind::Status;
    outcome.status = transfer.status;
    return outcome;
  }
  if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer.limit_reached)) {
    if (!transfer.final_headers) {
      // An answer without a body: its headers ended the exchange.
      api.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &transfer.status);
      if (transfer.status >= 400) {
        outcome.kind = Outcome::Kind::Status;
        outcome.status = transfer.status;
        return outcome;
      }
    }
    transfer.report_blocks(true);
    outcome.status = transfer.status;
    if (exchange.refuse_over_limit && transfer.limit_reached) {
      outcome.kind = Outcome::Kind::TooLarge;
      return outcome;
    }
    outcome.playlist = exchange.sniff_playlist && (transfer.playlist_named || looks_like_playlist(transfer.body));
    outcome.body = std::move(transfer.body);
    return outcome;
  }

  std::string detail = transfer.stalled
                           ? "no data received for " + std::to_string(exchange.read_timeout.count()) + " ms"
                           : std::string(error_text[0] ? error_text : api.easy_strerror(code));
  outcome.code = code;
  outcome.stalled = transfer.stalled;
  api.easy_getinfo(h, CURLINFO_OS_ERRNO, &outcome.os_error);
  if (code == CURLE_UNSUPPORTED_PROTOCOL && transfer.redirect_scheme && *transfer.redirect_scheme != "http" &&
      *transfer.redirect_scheme != "https") {
    outcome.redirected_to = transfer.redirect_scheme;
  }
  std::string what = std::string(failure_kind(code, transfer.stalled)) + ": " + detail;
  if (transfer.final_headers) {
    outcome.kind = Outcome::Kind::Interrupted;
    outcome.status = transfer.status;
    outcome.description = what;
  } else {
    outcome.kind = Outcome::Kind::Unreachable;
    outcome.failure = what;
    outcome.description = server_address(exchange.address) + ": " + what;
  }
  return outcome;
}

}  // namespace

void net_global_init() {
  curl_library();
}

namespace {

// A GET of a body, for a provider's answers and for the update's installer alike.
Outcome get_body(std::string_view address, uint64_t byte_limit, bool refuse_over_limit,
                 std::chrono::milliseconds read_timeout, const ByteCallback& on_total, const ByteCallback& on_bytes) {
  Exchange exchange;
  exchange.address = address;
  exchange.headers = {"Accept: */*"};
  exchange.byte_limit = byte_limit;
  exchange.refuse_over_limit = refuse_over_limit;
  exchange.read_timeout = read_timeout;
  exchange.on_total = &on_total;
  exchange.on_bytes = &on_bytes;
  return perform(exchange);
}

Result<std::string> provider_get(std::string_view address, uint64_t byte_limit, bool refuse_over_limit,
                                 std::chrono::milliseconds read_timeout, const ByteCallback& on_total,
                                 const ByteCallback& on_bytes) {
  Outcome outcome = get_body(address, byte_limit, refuse_over_limit, read_timeout, on_total, on_bytes);
  switch (outcome.kind) {
    case Outcome::Kind::Body: return std::move(outcome.body);
    case Outcome::Kind::Status: return fail(status_sentence(outcome.status));
    case Outcome::Kind::Unreachable: return fail(fill(kUnreachable, outcome.description));
    case Outcome::Kind::Unusable: return fail(outcome.description);
    case Outcome::Kind::Interrupted: return fail(fill("The download was interrupted ({}).", outcome.description));
    case Outcome::Kind::TooLarge: return fail(std::string(kPlaylistTooLarge));  // only playlists are refused so
  }
  return fail(fill(kUnreachable, server_address(address)));
}

}  // namespace

Result<std::string> http_get(std::string_view address, uint64_t byte_limit, std::chrono::milliseconds read_timeout,
                             const ByteCallback& on_total, const ByteCallback& on_bytes) {
  return provider_get(address, byte_limit, false, read_timeout, on_total, on_bytes);
}

Result<std::string> http_download(std::string_view address, uint64_t byte_limit,
                                  std::chrono::milliseconds read_timeout, const ByteCallback& on_total,
                                  const ByteCallback& on_bytes) {
  Outcome outcome = get_body(address, byte_limit, false, read_timeout, on_total, on_bytes);
  switch (outcome.kind) {
    case Outcome::Kind::Body: return std::move(outcome.body);
    case Outcome::Kind::Status: return fail(fill("the server answered HTTP {}", std::to_string(outcome.status)));
    case Outcome::Kind::Unreachable: return fail(fill("couldn't reach {}", outcome.description));
    case Outcome::Kind::Interrupted: return fail(fill("the download was interrupted: {}", outcome.description));
    // Already a whole sentence about this computer, not about the update server.
    case Outcome::Kind::Unusable: return fail(outcome.description);
    case Outcome::Kind::TooLarge: break;  // a body over the limit is cut, not refused
  }
  return fail(fill("couldn't reach {}", server_address(address)));
}

namespace {

// A playlist's list is read whole up to here; a longer one is judged by this much.
constexpr uint64_t kPlaylistCheckLimit = 1'048'576;
// Variant and rendition lists read in turn, one level down.
constexpr size_t kMostListsFollowed = 16;

Outcome look_at(std::string_view address, std::chrono::milliseconds timeout, std::string_view user_agent) {
  Exchange exchange;
  exchange.address = address;
  exchange.headers = {"Accept: */*"};
  exchange.byte_limit = kPlaylistCheckLimit;
  exchange.sniff_playlist = true;
  exchange.read_timeout = timeout;
  exchange.connect_timeout = timeout;
  exchange.user_agent = user_agent;
  return perform(exchange);
}

AddressCheck answer_of(const Outcome& outcome) {
  using Found = AddressCheck::Outcome;
  switch (outcome.kind) {
    case Outcome::Kind::Body:
    case Outcome::Kind::Status:
    case Outcome::Kind::TooLarge: return {Found::Answered, outcome.status};
    // A stream that answered, then sent nothing more: the answer is what counts.
    case Outcome::Kind::Interrupted: return outcome.status > 0 ? AddressCheck{Found::Answered, outcome.status}
                                                               : AddressCheck{Found::Failed, 0};
    case Outcome::Kind::Unusable: return {Found::Failed, 0};
    case Outcome::Kind::Unreachable: break;
  }
  if (outcome.redirected_to) return {Found::RedirectedAway, 0, *outcome.redirected_to};
  if (outcome.stalled || outcome.code == CURLE_OPERATION_TIMEDOUT) return {Found::NoAnswer, 0};
  if (outcome.code == CURLE_COULDNT_RESOLVE_HOST) return {Found::HostNotFound, 0};
  if (outcome.code == CURLE_COULDNT_CONNECT && outcome.os_error == ECONNREFUSED) return {Found::Refused, 0};
  return {Found::Failed, 0};
}

// The scheme of the first entry that is not a network address a player fetches the same way.
std::optional<std::string> first_foreign_scheme(const std::vector<PlaylistEntry>& entries) {
  for (const PlaylistEntry& entry : entries) {
    const std::optional<std::string> scheme = reference_scheme(entry.address);
    if (!scheme) return std::string("file");  // a path: a playlist from the network names a local file
    if (*scheme != "http" && *scheme != "https") return scheme;
  }
  return std::nullopt;
}

}  // namespace

AddressCheck check_address(std::string_view address, std::chrono::milliseconds timeout, std::string_view user_agent) {
  const Clock::time_point deadline = Clock::now() + 2 * timeout;
  const Outcome outcome = look_at(address, timeout, user_agent);
  using Found = AddressCheck::Outcome;
  const AddressCheck found = answer_of(outcome);
  if (outcome.kind != Outcome::Kind::Body || !outcome.playlist) return found;
  const std::vector<PlaylistEntry> entries = playlist_entries(outcome.body, outcome.final_address);
  if (std::optional<std::string> scheme = first_foreign_scheme(entries)) return {Found::PlaylistLeadsAway, 0, *scheme};
  size_t followed = 0;
  for (const PlaylistEntry& entry : entries) {
    if (!entry.playlist) continue;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (followed++ == kMostListsFollowed || left <= std::chrono::milliseconds(0)) break;
    const Outcome list = look_at(entry.address, std::min(timeout, left), user_agent);
    if (list.redirected_to) return {Found::PlaylistLeadsAway, 0, *list.redirected_to};
    if (list.kind != Outcome::Kind::Body || !list.playlist) continue;
    if (std::optional<std::string> scheme = first_foreign_scheme(playlist_entries(list.body, list.final_address))) {
      return {Found::PlaylistLeadsAway, 0, *scheme};
    }
  }
  return found;
}

Result<Json> parse_provider_json(std::string body) {
  auto parsed = Json::parse(std::move(body));
  if (!parsed) return fail(std::string(kUnreadable));
  return parsed;
}

Result<Json> http_get_json(std::string_view address, const ByteCallback& on_total, const ByteCallback& on_bytes) {
  auto body = http_get(address, kJsonByteLimit, kProviderReadTimeout, on_total, on_bytes);
  if (!body) return fail(body.error());
  return parse_provider_json(std::move(body).value());
}

Result<std::string> http_get_playlist(std::string_view address, const ByteCallback& on_total,
                                      const ByteCallback& on_bytes) {
  return provider_get(address, kTextByteLimit, true, kProviderReadTimeout, on_total, on_bytes);
}

std::string url_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                c == '_' || c == '~';
    if (keep) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

Result<Json> service_get(std::string_view service_base, std::string_view path, std::string_view secret) {
  ServiceRequest request;
  request.service_base = std::string(service_base);
  request.path = std::string(path);
  request.headers.push_back("Authorization: Bearer " + std::string(secret));
  return service_send(request, std::nullopt);
}

Result<Json> service_post(std::string_view service_base, std::string_view path, std::string_view body) {
  ServiceRequest request;
  request.method = "POST";
  request.service_base = std::string(service_base);
  request.path = std::string(path);
  return service_send(request, std::string(body));
}

Result<Json> service_send(const ServiceRequest& request, const std::optional<std::string>& body) {
  const std::string address = request.service_base + request.path;
  Exchange exchange;
  exchange.method = request.method;
  exchange.address = address;
  exchange.headers = request.headers;
  exchange.headers.push_back("Accept: application/json");
  if (body) {
    exchange.headers.push_back("Content-Type: application/json");
    exchange.body = &*body;
  }
  // One byte over the limit tells an answer that is too long.
  exchange.byte_limit = kServiceByteLimit + 1;
  exchange.read_timeout = kServiceReadTimeout;
  Outcome outcome = perform(exchange);
  switch (outcome.kind) {
    case Outcome::Kind::Body: break;
    case Outcome::Kind::Status: return fail("The pairing service answered HTTP " + std::to_string(outcome.status) + ".");
    case Outcome::Kind::Unusable: return fail(outcome.description);
    case Outcome::Kind::Unreachable:
      return fail("Couldn't reach " + server_address(request.service_base) + " (" + outcome.failure + ").");
    case Outcome::Kind::Interrupted:
    case Outcome::Kind::TooLarge: return fail(std::string(kServiceUnexpected));
  }
  // No UTF-8 check: the JSON reader refuses text that is not UTF-8.
  if (outcome.body.size() > kServiceByteLimit) return fail(std::string(kServiceUnexpected));
  auto parsed = Json::parse(std::move(outcome.body));
  if (!parsed) return fail(std::string(kServiceUnexpected));
  return parsed;
}

}  // namespace kerno

/*
 * Turns the outcome of one `perform` exchange into a body or a finished failure sentence. Each
 * public function fills an `Exchange`, runs it and maps every `ExchangeResult::Kind` to its own
 * wording. The provider GETs (`http_get`, `http_get_playlist`, `http_get_json`) share `get_body`
 * and `provider_get`. The update download reuses `get_body` but reports only the cause, and the
 * pairing service builds its own exchange in `service_send`. Messages with a "{}" slot are
 * completed by `fill`.
 */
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
#include "net/exchange.hpp"
#include "net/playlist_entries.hpp"
#include "platform/memory.hpp"
#include "text/ascii.hpp"

namespace kerno {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kUnreachable = "Couldn't reach the server. Check the address and your internet connection. ({})";
constexpr std::string_view kUnreadable = kUnreadableAnswer;
constexpr std::string_view kServiceUnexpected = "The pairing service sent an unexpected answer.";

// Replaces only the first "{}"; a pattern without one comes back unchanged, e.g. fill("(HTTP {})",
// "404") gives "(HTTP 404)".
std::string fill(std::string_view pattern, std::string_view value) {
  std::string out(pattern);
  auto at = out.find("{}");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

// 401 and 403 share the login sentence, 404 and 429 have fixed sentences, 500 to 599 share the
// server-problem sentence, and every other status, such as 400 or 418, gets the generic sentence
// with its number.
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

}  // namespace

void net_global_init() {
  curl_library();
}

namespace {

// A GET of a body, for a provider's answers and for the update's installer alike.
ExchangeResult get_body(std::string_view address, uint64_t byte_limit, bool refuse_over_limit,
                        std::chrono::milliseconds read_timeout, const ByteCallback& on_total,
                        const ByteCallback& on_bytes) {
  // Everything not set here keeps the `Exchange` defaults: GET, the standard connect timeout, no
  // deadline, no cancel flag and no start judging.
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
  // Each kind the switch handles returns; only BadEncoding breaks out and reaches the closing
  // sentence.
  ExchangeResult outcome = get_body(address, byte_limit, refuse_over_limit, read_timeout, on_total, on_bytes);
  switch (outcome.kind) {
    case ExchangeResult::Kind::Body: return std::move(outcome.body);
    case ExchangeResult::Kind::Status: return fail(status_sentence(outcome.status));
    case ExchangeResult::Kind::Unreachable: return fail(fill(kUnreachable, outcome.description));
    case ExchangeResult::Kind::Unusable: return fail(outcome.description);
    case ExchangeResult::Kind::Interrupted: return fail(fill("The download was interrupted ({}).", outcome.description));
    case ExchangeResult::Kind::TooLarge: return fail(std::string(kPlaylistTooLarge));  // only playlists are refused so
    case ExchangeResult::Kind::BadEncoding: break;  // only a look at a stream's address asks
  }
  // Names only the scheme, host and port of the address, never its path or query.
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
  // `refuse_over_limit` is false here, so a body over the limit arrives cut as Body rather than as
  // TooLarge.
  ExchangeResult outcome = get_body(address, byte_limit, false, read_timeout, on_total, on_bytes);
  switch (outcome.kind) {
    case ExchangeResult::Kind::Body: return std::move(outcome.body);
    // Lower-case causes without a final stop, since the caller wraps them in its own sentence.
    case ExchangeResult::Kind::Status: return fail(fill("the server answered HTTP {}", std::to_string(outcome.status)));
    case ExchangeResult::Kind::Unreachable: return fail(fill("couldn't reach {}", outcome.description));
    case ExchangeResult::Kind::Interrupted: return fail(fill("the download was interrupted: {}", outcome.description));
    // Already a whole sentence about this computer, not about the update server.
    case ExchangeResult::Kind::Unusable: return fail(outcome.description);
    case ExchangeResult::Kind::TooLarge:     // a body over the limit is cut, not refused
    case ExchangeResult::Kind::BadEncoding:  // only a look at a stream's address asks
      break;
  }
  // Reached by the kinds that break out of the switch, with the same wording as Unreachable.
  return fail(fill("couldn't reach {}", server_address(address)));
}

Result<Json> parse_provider_json(std::string body) {
  auto parsed = Json::parse(std::move(body));
  if (!parsed) return fail(std::string(kUnreadable));
  return parsed;
}

Result<Json> http_get_json(std::string_view address, const ByteCallback& on_total, const ByteCallback& on_bytes) {
  // Always the 1 GiB JSON limit and the 120 s provider read timeout; a failed GET passes its
  // sentence on unchanged.
  auto body = http_get(address, kJsonByteLimit, kProviderReadTimeout, on_total, on_bytes);
  if (!body) return fail(body.error());
  return parse_provider_json(std::move(body).value());
}

Result<std::string> http_get_playlist(std::string_view address, const ByteCallback& on_total,
                                      const ByteCallback& on_bytes) {
  // `refuse_over_limit` is true here, so an answer over 1 GiB ends as TooLarge, which
  // `provider_get` turns into kPlaylistTooLarge.
  return provider_get(address, kTextByteLimit, true, kProviderReadTimeout, on_total, on_bytes);
}

std::string url_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Taking the byte as unsigned keeps `c >> 4` within 0 to 15 for bytes of 0x80 and up, so the
    // table lookup stays in range.
    auto c = static_cast<unsigned char>(ch);
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                c == '_' || c == '~';
    if (keep) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      // High nibble first, then low: a space (0x20) becomes "%20", and the UTF-8 bytes 0xC3 0xA9
      // become "%C3%A9".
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
  // The secret is put into the header exactly as given, with no encoding.
  request.headers.push_back("Authorization: Bearer " + std::string(secret));
  return service_send(request, std::nullopt);
}

Result<Json> service_post(std::string_view service_base, std::string_view path, std::string_view body) {
  ServiceRequest request;
  request.method = "POST";
  request.service_base = std::string(service_base);
  request.path = std::string(path);
  // The body is copied into the optional, which lives until `service_send` returns, so the pointer
  // the exchange takes to it stays valid.
  return service_send(request, std::string(body));
}

Result<Json> service_send(const ServiceRequest& request, const std::optional<std::string>& body) {
  // The exchange keeps only a view of this string, so it is held in a local that outlives
  // `perform`.
  const std::string address = request.service_base + request.path;
  Exchange exchange;
  exchange.method = request.method;
  exchange.address = address;
  exchange.headers = request.headers;
  exchange.headers.push_back("Accept: application/json");
  if (body) {
    exchange.headers.push_back("Content-Type: application/json");
    // The pointer refers to the caller's optional, which stays alive for the whole call.
    exchange.body = &*body;
  }
  // One byte over the limit tells an answer that is too long.
  exchange.byte_limit = kServiceByteLimit + 1;
  exchange.read_timeout = kServiceReadTimeout;
  ExchangeResult outcome = perform(exchange);
  switch (outcome.kind) {
    case ExchangeResult::Kind::Body: break;
    case ExchangeResult::Kind::Status: return fail("The pairing service answered HTTP " + std::to_string(outcome.status) + ".");
    case ExchangeResult::Kind::Unusable: return fail(outcome.description);
    case ExchangeResult::Kind::Unreachable:
      // `failure` leaves out the server the network named, because the sentence names the
      // service's own server instead.
      return fail("Couldn't reach " + server_address(request.service_base) + " (" + outcome.failure + ").");
    case ExchangeResult::Kind::Interrupted:
    case ExchangeResult::Kind::TooLarge:
    // Cut, oversized and wrongly encoded answers all give the same sentence as an unreadable one.
    case ExchangeResult::Kind::BadEncoding: return fail(std::string(kServiceUnexpected));
  }
  // No UTF-8 check: the JSON reader refuses text that is not UTF-8.
  if (outcome.body.size() > kServiceByteLimit) return fail(std::string(kServiceUnexpected));
  // An answer of exactly kServiceByteLimit bytes is still parsed; one byte more was refused just
  // above.
  auto parsed = Json::parse(std::move(outcome.body));
  if (!parsed) return fail(std::string(kServiceUnexpected));
  return parsed;
}

}  // namespace kerno

#pragma once
// The one HTTP layer every request of the program goes through (streams are
// fetched by the player, not here). Each request uses a fresh client: no
// connection reuse, no retries, no proxy from the environment, only http and
// https (redirects included, at most 8). Failures come back as finished
// sentences for the user, which name the server of the request (scheme, host
// and port) and never more of its address.
//
// All request functions block and are meant for background threads; their
// callbacks run on the calling thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_fwd.hpp"
#include "text/utf8.hpp"
#include "util/result.hpp"

namespace kerno {

// Call once at program start, before any thread (tests: before the first
// request). Safe to call again.
void net_global_init();

// Receives a byte count: the announced total of a body, or the size of the
// block just read.
using ByteCallback = std::function<void(uint64_t)>;
// A callback that ignores its count, for callers that show no progress.
inline const ByteCallback& no_progress() {
  static const ByteCallback ignore = [](uint64_t) {};
  return ignore;
}

// The sentence for an answer that is not valid JSON.
inline constexpr std::string_view kUnreadableAnswer =
    "The server sent a response the app couldn't read. Check the server address.";
// The sentence for a playlist of more than kTextByteLimit bytes, downloaded or
// read from a file: refused whole rather than loaded in part.
inline constexpr std::string_view kPlaylistTooLarge =
    "The playlist is too large: Kerno loads playlists of up to 1 GB.";

inline constexpr uint64_t kJsonByteLimit = 1'073'741'824;     // provider answers, update check
inline constexpr uint64_t kTextByteLimit = 1'073'741'824;     // M3U playlists, downloaded or read from a file
inline constexpr uint64_t kImageByteLimit = 8'388'608;        // posters and logos
inline constexpr uint64_t kInstallerByteLimit = 524'288'000;  // installer download
inline constexpr uint64_t kServiceByteLimit = 10'485'760;     // vendor service answers
inline constexpr std::chrono::milliseconds kProviderReadTimeout{120'000};
inline constexpr std::chrono::milliseconds kImageReadTimeout{20'000};
inline constexpr std::chrono::milliseconds kServiceReadTimeout{15'000};
inline constexpr std::chrono::milliseconds kConnectTimeout{15'000};
inline constexpr long kMaxRedirects = 8;
inline constexpr size_t kReadBlock = 65'536;

inline constexpr std::string_view kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 Safari/537.36";

// One GET with the provider settings. `on_total` is called once with the
// announced body size when the answer declares a usable plain
// "Content-Length"; `on_bytes` after every block of up to 64 KiB. A body
// longer than `byte_limit` is cut at the limit without error.
Result<std::string> http_get(std::string_view address, uint64_t byte_limit, std::chrono::milliseconds read_timeout,
                             const ByteCallback& on_total, const ByteCallback& on_bytes);

// `http_get` with 1 GiB and 120 s, the body parsed as one JSON document.
Result<Json> http_get_json(std::string_view address, const ByteCallback& on_total, const ByteCallback& on_bytes);
// A playlist's body as received, for a reader that fixes its UTF-8 itself:
// `http_get` with 1 GiB and 120 s, except that a body over 1 GiB is not cut
// but refused with kPlaylistTooLarge (at once when its length is announced).
Result<std::string> http_get_playlist(std::string_view address, const ByteCallback& on_total,
                                      const ByteCallback& on_bytes);

// What one quick request to an address found, before it becomes a sentence:
// an answer with its status, or why there was none.
struct AddressCheck {
  // RedirectedAway: the server sent the request to an address of another
  // scheme than http or https, which was not followed.
  enum class Outcome : uint8_t { Answered, HostNotFound, Refused, NoAnswer, RedirectedAway, Failed };
  Outcome outcome = Outcome::Failed;
  long status = 0;     // Answered: the final answer's HTTP status
  std::string scheme;  // RedirectedAway: the scheme it was sent to
  bool operator==(const AddressCheck&) const = default;
};

// One GET that ends at the final answer's headers (no body is read; a stream
// never ends), redirects followed, with `timeout` for the connection and for
// the answer, sent as `user_agent`. Blocks: for job threads.
AddressCheck check_address(std::string_view address, std::chrono::milliseconds timeout, std::string_view user_agent);

// The body as JSON the way `http_get_json` reads it, for answers that did not
// come over the network (saved answers, benchmarks).
Result<Json> parse_provider_json(std::string body);

// Escapes a query value: ASCII letters, digits and "-._~" stay, every other
// byte becomes %XX (upper-case hexadecimal).
std::string url_encode(std::string_view text);

// A request to the vendor's web service. `service_base` ("https://host", no
// trailing slash) is the service the caller was given; its host is the one
// named in the "Couldn't reach {host} (...)." sentence.
struct ServiceRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string service_base;
  std::string path;                  // "/api/..."
  std::vector<std::string> headers;  // "Name: value"
};

// GET with "Authorization: Bearer {secret}".
Result<Json> service_get(std::string_view service_base, std::string_view path, std::string_view secret);
// POST of a JSON body.
Result<Json> service_post(std::string_view service_base, std::string_view path, std::string_view body);
// Adds "Accept" (and "Content-Type" with a body), sends, reads at most 10 MiB
// of UTF-8 JSON. Failures: "Couldn't reach {host} ({})." before any answer,
// "The pairing service answered HTTP {}." for a status of 400 or more,
// "The pairing service sent an unexpected answer." for anything unreadable.
Result<Json> service_send(const ServiceRequest& request, const std::optional<std::string>& body);

}  // namespace kerno

#pragma once
// The one HTTP layer every request goes through (streams are fetched by the player). Each request uses a fresh
// client: no connection reuse, no retries, no proxy from the environment, only http and https (redirects too, at
// most 8). Failures are finished sentences naming the request's scheme, host and port, never more of its address.
// Requests block, for background threads; their callbacks run on the calling thread.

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

// Loads the HTTP library now rather than at the first request; from any thread, any number of times.
void net_global_init();

// While the window shows its first frames, the HTTP library's loading waits. Mapping and relocating it and the two
// dozen libraries it needs holds the dynamic loader's lock for 10-30 ms, and the interface thread takes that lock
// to start a thread (each job is one) or to load a library: a poster or the device sync asked for in the first
// frame delayed that frame by as much. `hold_network_start` is for the program's start, before any thread;
// `release_network_start` lets the waiting requests go, and they go at the hold's limit in any case. Without a
// hold (tests, tools) the library loads at the first request.
inline constexpr std::chrono::milliseconds kNetworkStartHoldLimit{5000};
void hold_network_start(std::chrono::milliseconds limit = kNetworkStartHoldLimit);
void release_network_start();
bool network_start_held();
// Returns once no hold is left; the library's loading calls it first.
void wait_for_network_start();

// The announced total of a body, or the size of the block just read.
using ByteCallback = std::function<void(uint64_t)>;
inline const ByteCallback& no_progress() {
  static const ByteCallback ignore = [](uint64_t) {};
  return ignore;
}

inline constexpr std::string_view kUnreadableAnswer =
    "The server sent a response the app couldn't read. Check the server address.";
// Over kTextByteLimit a playlist, downloaded or read from a file, is refused whole rather than loaded in part.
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

// `on_total`: once, with the size a usable plain "Content-Length" announces; `on_bytes`: after every block of up
// to 64 KiB. A body longer than `byte_limit` is cut at the limit without error.
Result<std::string> http_get(std::string_view address, uint64_t byte_limit, std::chrono::milliseconds read_timeout,
                             const ByteCallback& on_total, const ByteCallback& on_bytes);

// `http_get` for a file the program fetches for itself (its update), from
// no TV provider: a failure is only its cause, for the caller's sentence:
// "the server answered HTTP 404", "couldn't reach {server}: {what}", "the
// download was interrupted: {what}".
Result<std::string> http_download(std::string_view address, uint64_t byte_limit,
                                  std::chrono::milliseconds read_timeout, const ByteCallback& on_total,
                                  const ByteCallback& on_bytes);
// `http_get` with 1 GiB and 120 s, the body parsed as one JSON document.
Result<Json> http_get_json(std::string_view address, const ByteCallback& on_total, const ByteCallback& on_bytes);
// The body as received, for a reader that fixes its UTF-8 itself; over 1 GiB it is not cut but refused with
// kPlaylistTooLarge (at once when its length is announced).
Result<std::string> http_get_playlist(std::string_view address, const ByteCallback& on_total,
                                      const ByteCallback& on_bytes);

// As `http_get_json` reads it, for answers that did not come over the network (saved answers, benchmarks).
Result<Json> parse_provider_json(std::string body);

// ASCII letters, digits and "-._~" stay, every other byte becomes %XX (upper-case hexadecimal).
std::string url_encode(std::string_view text);

// `service_base` ("https://host", no trailing slash) is the service the caller was given; its `server_address` is
// the one named in "Couldn't reach {server} (...).".
struct ServiceRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string service_base;
  std::string path;                  // "/api/..."
  std::vector<std::string> headers;  // "Name: value"
};

// GET with "Authorization: Bearer {secret}".
Result<Json> service_get(std::string_view service_base, std::string_view path, std::string_view secret);
Result<Json> service_post(std::string_view service_base, std::string_view path, std::string_view body);
// Reads at most 10 MiB of UTF-8 JSON. Failures: "Couldn't reach {server} ({})." before any answer, "The pairing
// service answered HTTP {}." from 400 on, "The pairing service sent an unexpected answer." for anything unreadable.
Result<Json> service_send(const ServiceRequest& request, const std::optional<std::string>& body);

}  // namespace kerno

#pragma once
// A fake IPTV provider on 127.0.0.1 for tests: answers "player_api.php" by
// action, serves playlists and other files by path, gzip bodies, given status
// codes, redirects, and slow or stalled bodies. Also a raw server for answers
// that no well-behaved HTTP server would send (malformed headers).

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace kerno::testing {

struct FakeAnswer {
  int status = 200;
  std::string body;
  bool gzip = false;  // send the body gzip-compressed with "Content-Encoding: gzip"
  std::string content_type = "application/octet-stream";
  std::vector<std::pair<std::string, std::string>> headers;
  // Body sent in pieces of `chunk` bytes with `pause` before each; with
  // `stall_after` set, the answer stops sending after that many body bytes
  // and hangs until the server stops.
  size_t chunk = 0;
  std::chrono::milliseconds pause{0};
  std::optional<size_t> stall_after;
  // Sent without a length, as a live stream is (chunked transfer).
  bool live = false;
  // The body sent this many times over: a large answer that is never held
  // in memory whole.
  uint64_t repeat = 1;
};

FakeAnswer json_answer(std::string body, int status = 200);
FakeAnswer redirect_answer(std::string location, int status = 302);

// gzip-compressed bytes (for building answers by hand).
std::string gzip_bytes(const std::string& data);

struct SeenRequest {
  std::string method;
  std::string path;
  std::string target;  // path with the raw query
  std::map<std::string, std::string> params;  // decoded query values
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

class FakeProvider {
 public:
  // Listens on 127.0.0.1 at `port`, or at a free port when it is 0.
  explicit FakeProvider(int port = 0);
  ~FakeProvider();
  FakeProvider(const FakeProvider&) = delete;
  FakeProvider& operator=(const FakeProvider&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT"
  std::string base() const;
  // base() + path
  std::string url(const std::string& path) const;

  // Answer of "player_api.php" for an action; "" is the login (no action).
  void set_action(const std::string& action, FakeAnswer answer);
  // Answer for any other path (GET and POST alike).
  void set_path(const std::string& path, FakeAnswer answer);
  // Answer for a path asked with a header of this value (name in lower case), before the path's own answer.
  void set_path_for_header(const std::string& path, std::string header, std::string value, FakeAnswer answer);
  // Without an answer set, "player_api.php?action=A" serves "A.json" (login:
  // "player_api.json"; with an id parameter, "A_ID.json" first) and any other
  // path the file of that name, from this folder. A file "NAME.pace" beside
  // one, or "_pace" in the folder for every answer, holding
  // "CHUNK_BYTES PAUSE_MS" makes it go out in paused pieces ("CHUNK_BYTES
  // PAUSE_MS live": without a length, as a live stream). "NAME.stall" holding
  // "BYTES" stops the answer after that many bytes, the connection kept
  // open. Files are read afresh for every request.
  void serve_directory(std::filesystem::path folder);
  // Writes "METHOD TARGET" of every request to `log` as it arrives (the
  // separate program's request log); null stops it.
  void set_request_log(std::FILE* log);

  std::vector<SeenRequest> requests() const;
  size_t request_count() const;

 private:
  void handle(const SeenRequest& seen, void* response);
  void send(const FakeAnswer& answer, void* response);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::shared_ptr<std::atomic<bool>> stopping_;
  mutable std::mutex lock_;
  std::map<std::string, FakeAnswer> actions_;
  std::map<std::string, FakeAnswer> paths_;
  struct HeaderAnswer {
    std::string path, header, value;
    FakeAnswer answer;
  };
  std::vector<HeaderAnswer> header_answers_;
  std::filesystem::path folder_;
  std::FILE* request_log_ = nullptr;
  std::vector<SeenRequest> seen_;
};

// Answers every connection with the same bytes written as given, then
// closes; with `hold` set, keeps the connection open for that long after
// writing instead.
class RawServer {
 public:
  explicit RawServer(std::string response, std::chrono::milliseconds hold = std::chrono::milliseconds(0));
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;
  std::string url(const std::string& path = "/") const;
  // Connections answered so far.
  size_t connections() const { return connections_; }

 private:
  void serve();
  std::string response_;
  std::chrono::milliseconds hold_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<size_t> connections_{0};
  std::thread thread_;
};

}  // namespace kerno::testing

/*
 * Two loopback HTTP servers for tests. FakeProvider runs an httplib server on its own thread; each
 * GET or POST is copied into a SeenRequest with lower-cased header names, recorded, and answered
 * by handle from the action table for player_api.php paths, or else header-specific then exact
 * path answers, then files in a served folder, and otherwise a 404. send turns a FakeAnswer into a
 * whole body or into a content provider that paces, repeats, stalls or streams it; the shared
 * stopping flag lets those providers end when the server is destroyed. RawServer writes one fixed
 * byte string to each connection after reading its request head, then holds the socket open for a
 * set time.
 */
#include "support/fake_provider.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kerno::testing {

namespace {

// `found` reports whether the file opened; a missing file gives an empty string.
std::string read_file(const std::filesystem::path& path, bool& found) {
  std::ifstream in(path, std::ios::binary);
  found = static_cast<bool>(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sleeps in short steps so that a stopping server is not held up.
bool wait_unless_stopping(const std::atomic<bool>& stopping, std::chrono::milliseconds total) {
  auto until = std::chrono::steady_clock::now() + total;
  while (std::chrono::steady_clock::now() < until) {
    if (stopping) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // False whenever stopping is seen, also right at the end, so a caller then stops writing.
  return !stopping;
}

}  // namespace

FakeAnswer json_answer(std::string body, int status) {
  FakeAnswer answer;
  answer.status = status;
  answer.body = std::move(body);
  return answer;
}

// A redirect carries no body, only the Location header.
FakeAnswer redirect_answer(std::string location, int status) {
  FakeAnswer answer;
  answer.status = status;
  answer.headers.emplace_back("Location", std::move(location));
  return answer;
}

std::string gzip_bytes(const std::string& data) {
  z_stream stream{};
  // Window bits of 15 + 16 make zlib write a gzip header and trailer instead of a bare zlib
  // stream.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // deflateBound gives the most that one Z_FINISH call can need, with slack added, so a single
  // deflate call has to finish; any other result throws.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int result = deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  return out;
}

FakeProvider::FakeProvider(int port) : server_(std::make_unique<httplib::Server>()), stopping_(std::make_shared<std::atomic<bool>>(false)) {
  auto on_request = [this](const httplib::Request& request, httplib::Response& response) {
    SeenRequest seen;
    seen.method = request.method;
    seen.path = request.path;
    seen.target = request.target;
    // For a repeated query key or header, the value copied last overwrites the earlier ones.
    for (const auto& [key, value] : request.params) seen.params[key] = value;
    for (const auto& [key, value] : request.headers) {
      std::string name = key;
      // Header names are lower-cased, so a header answer only matches when set with a lower-case
      // name.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      seen.headers[name] = value;
    }
    seen.body = request.body;
    handle(seen, &response);
  };
  server_->Get(".*", on_request);
  server_->Post(".*", on_request);
  // Port 0 asks for any free port on loopback.
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (port_ <= 0) throw std::runtime_error("the fake provider could not bind a port");
  // The loop after this waits until the server runs, so a test's first request cannot come before
  // listening starts.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeProvider::~FakeProvider() {
  *stopping_ = true;
  server_->stop();
  thread_.join();
}

std::string FakeProvider::base() const { return "http://127.0.0.1:" + std::to_string(port_); }
std::string FakeProvider::url(const std::string& path) const { return base() + path; }

void FakeProvider::set_action(const std::string& action, FakeAnswer answer) {
  std::lock_guard guard(lock_);
  // One answer per action value; setting it again replaces it.
  actions_[action] = std::move(answer);
}

void FakeProvider::set_path_for_header(const std::string& path, std::string header, std::string value,
                                       FakeAnswer answer) {
  std::lock_guard guard(lock_);
  // Appended, so for one path and header the first added match wins.
  header_answers_.push_back({path, std::move(header), std::move(value), std::move(answer)});
}

void FakeProvider::set_path(const std::string& path, FakeAnswer answer) {
  std::lock_guard guard(lock_);
  // One answer per exact path; setting it again replaces it.
  paths_[path] = std::move(answer);
}

void FakeProvider::serve_directory(std::filesystem::path folder) {
  std::lock_guard guard(lock_);
  folder_ = std::move(folder);
}

void FakeProvider::set_request_log(std::FILE* log) {
  std::lock_guard guard(lock_);
  request_log_ = log;
}

std::vector<SeenRequest> FakeProvider::requests() const {
  std::lock_guard guard(lock_);
  return seen_;
}

size_t FakeProvider::request_count() const {
  std::lock_guard guard(lock_);
  return seen_.size();
}

void FakeProvider::handle(const SeenRequest& seen, void* response) {
  std::optional<FakeAnswer> answer;
  std::filesystem::path folder;
  {
    std::lock_guard guard(lock_);
    // Every request is recorded, including ones that end as 404.
    seen_.push_back(seen);
    folder = folder_;
    if (request_log_) {
      std::fprintf(request_log_, "%s %s\n", seen.method.c_str(), seen.target.c_str());
      std::fflush(request_log_);
    }
    if (seen.path.ends_with("/player_api.php")) {
      auto action = seen.params.find("action");
      // A player_api.php request without an action looks up the empty-string action. These paths
      // never consult header or path answers.
      auto found = actions_.find(action == seen.params.end() ? std::string() : action->second);
      if (found != actions_.end()) answer = found->second;
    } else {
      // Header answers are tried in the order added and the first match wins; they take precedence
      // over paths_.
      for (const HeaderAnswer& special : header_answers_) {
        const auto header = seen.headers.find(special.header);
        if (special.path == seen.path && header != seen.headers.end() && header->second == special.value) {
          answer = special.answer;
          break;
        }
      }
      // The plain path answer is used only when no header answer matched.
      if (auto found = paths_.find(seen.path); !answer && found != paths_.end()) answer = found->second;
    }
  }
  // The folder is looked up outside the lock, from the copy taken under it.
  if (!answer && !folder.empty()) {
    std::vector<std::string> names;
    if (seen.path.ends_with("/player_api.php")) {
      auto action = seen.params.find("action");
      if (action == seen.params.end()) {
        names.push_back("player_api.json");
      } else {
        // For action=get_series_info with series_id=7 the candidates are "get_series_info_7.json",
        // then "get_series_info.json".
        for (const char* id : {"series_id", "vod_id", "stream_id"}) {
          if (auto value = seen.params.find(id); value != seen.params.end()) {
            names.push_back(action->second + "_" + value->second + ".json");
          }
        }
        names.push_back(action->second + ".json");
      }
    } else {
      // Other paths map to the file at the path without its leading slash.
      names.push_back(seen.path.substr(1));
    }
    for (const std::string& name : names) {
      // Names containing ".." are skipped.
      if (name.find("..") != std::string::npos) continue;
      bool found = false;
      std::string body = read_file(folder / name, found);
      if (found) {
        answer = json_answer(std::move(body));
        // "NAME.pace" beside the file, or "_pace" in the folder for every
        // answer, holds "CHUNK_BYTES PAUSE_MS": the answer then goes out in
        // paused pieces, for tests that watch a download or a load's progress.
        bool paced = false;
        std::string pace_text = read_file(folder / (name + ".pace"), paced);
        if (!paced) pace_text = read_file(folder / "_pace", paced);
        std::istringstream pace(pace_text);
        size_t chunk = 0;
        long pause_ms = 0;
        // A pace file holding "1024 50" sends 1024-byte pieces 50 ms apart; a third word "live"
        // makes the answer a chunked live stream. A zero chunk leaves the answer unpaced.
        if (paced && pace >> chunk >> pause_ms && chunk > 0) {
          answer->chunk = chunk;
          answer->pause = std::chrono::milliseconds(pause_ms);
          std::string kind;
          answer->live = pace >> kind && kind == "live";
        }
        bool stalls = false;
        std::istringstream stall(read_file(folder / (name + ".stall"), stalls));
        size_t stall_after = 0;
        // A ".stall" file holds the byte count after which the answer stops sending.
        if (stalls && stall >> stall_after) answer->stall_after = stall_after;
        // The first candidate file that exists answers; later names are not tried.
        break;
      }
    }
  }
  if (!answer) answer = json_answer("not found", 404);
  send(*answer, response);
}

void FakeProvider::send(const FakeAnswer& answer, void* raw_response) {
  auto& response = *static_cast<httplib::Response*>(raw_response);
  response.status = answer.status;
  for (const auto& [name, value] : answer.headers) response.set_header(name, value);
  // The body sits behind a shared pointer so the provider lambdas, which run after this call
  // returns, keep it alive.
  auto body = std::make_shared<std::string>(answer.gzip ? gzip_bytes(answer.body) : answer.body);
  if (answer.gzip) response.set_header("Content-Encoding", "gzip");
  // Only an answer with no pacing, stall, live mode or repeat goes out whole in one piece.
  if (answer.chunk == 0 && !answer.stall_after && answer.pause.count() == 0 && !answer.live && answer.repeat == 1) {
    response.set_content(*body, answer.content_type.c_str());
    return;
  }
  // With repeat the body is sent over again: a 10-byte body repeated 3 times is 30 bytes, offsets
  // wrapping by % size.
  const size_t total = body->size() * answer.repeat;
  size_t chunk = answer.chunk == 0 ? body->size() : answer.chunk;
  auto pause = answer.pause;
  auto stall_after = answer.stall_after;
  auto stopping = stopping_;
  // Writes the piece at `offset`; the bytes written, or none to end the answer.
  auto provide = [body, total, chunk, pause, stall_after, stopping](size_t offset,
                                                                      httplib::DataSink& sink) -> std::optional<size_t> {
    // Past stall_after, the provider waits up to an hour or until the server stops, then ends the
    // answer.
    if (stall_after && offset >= *stall_after) {
      wait_unless_stopping(*stopping, std::chrono::hours(1));
      return std::nullopt;
    }
    if (!wait_unless_stopping(*stopping, pause)) return std::nullopt;
    const size_t at = offset % body->size();
    // A piece stops at the chunk size, at the end of the current body copy and at the total: with
    // a 10-byte body, chunk 4 and offset 8, it is 2 bytes.
    size_t length = std::min({chunk, body->size() - at, total - offset});
    // Also cut at stall_after, so exactly that many bytes go out before the stall.
    if (stall_after) length = std::min(length, *stall_after - offset);
    if (!sink.write(body->data() + at, length)) return std::nullopt;
    return length;
  };
  if (answer.live) {
    // A live answer ends properly when the server stops, as a provider's
    // restart ends the streams it sends.
    auto sent = std::make_shared<size_t>(0);
    response.set_chunked_content_provider(
        answer.content_type, [provide, total, sent, stopping](size_t, httplib::DataSink& sink) {
          // When provide gives nothing mid-answer, returning false aborts the answer; once all
          // bytes are sent or the server stops, done() ends the chunked answer properly.
          const std::optional<size_t> written = *sent < total && !*stopping ? provide(*sent, sink) : std::nullopt;
          if (!written) {
            if (*sent < total && !*stopping) return false;
            sink.done();
            return true;
          }
          *sent += *written;
          return true;
        });
    return;
  }
  // A fixed-length answer: a failed or stalled piece returns false, which ends the answer early.
  response.set_content_provider(total, answer.content_type,
                                [provide](size_t offset, size_t, httplib::DataSink& sink) {
                                  return provide(offset, sink).has_value();
                                });
}

RawServer::RawServer(std::string response, std::chrono::milliseconds hold) : response_(std::move(response)), hold_(hold) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) throw std::runtime_error("socket");
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, read back by getsockname below.
  address.sin_port = 0;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0) {
    ::close(listener_);
    throw std::runtime_error("bind");
  }
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

RawServer::~RawServer() {
  // serve checks the flag between 20 ms polls and while holding a connection, so join returns soon
  // after.
  stopping_ = true;
  thread_.join();
  ::close(listener_);
}

std::string RawServer::url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

void RawServer::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    // Each poll waits at most 20 ms so the stopping flag is checked regularly.
    if (::poll(&waiting, 1, 20) <= 0) continue;
    int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    // Counts each accepted connection; clients are served one at a time.
    ++connections_;
    // Read the request head before answering.
    std::string head;
    char buffer[4096];
    // Reads until the blank line ending the head, the client closes, or the server stops; any
    // request body is left unread.
    while (head.find("\r\n\r\n") == std::string::npos && !stopping_) {
      pollfd readable{client, POLLIN, 0};
      if (::poll(&readable, 1, 20) <= 0) continue;
      ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      head.append(buffer, static_cast<size_t>(got));
    }
    size_t sent = 0;
    while (sent < response_.size()) {
      // MSG_NOSIGNAL makes a closed peer give an error here rather than a SIGPIPE.
      ssize_t wrote = ::send(client, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL);
      if (wrote <= 0) break;
      sent += static_cast<size_t>(wrote);
    }
    // The connection stays open for hold_ after the response, unless the server stops, before it
    // is closed.
    wait_unless_stopping(stopping_, hold_);
    ::close(client);
  }
}

}  // namespace kerno::testing

#pragma once
// Media for the real-libmpv tests: made by ffmpeg at test time and served
// from a folder on loopback, with a log of what was asked for.

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kerno::testing {

// Runs ffmpeg quietly with `arguments` (inputs, codecs, output); true when it succeeded.
bool run_ffmpeg(const std::string& arguments);

// Five seconds of the test pattern with a tone, H.264 and AAC, encoded to
// `output_arguments` (format and file).
bool make_media(const std::string& output_arguments);

// Serves a folder on 127.0.0.1 for the life of the object.
class MediaServer {
 public:
  explicit MediaServer(const std::filesystem::path& folder);
  ~MediaServer();
  MediaServer(const MediaServer&) = delete;
  MediaServer& operator=(const MediaServer&) = delete;

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  int not_found_count() const { return not_found_; }
  // The paths asked for so far, in order.
  std::vector<std::string> requests() const;
  size_t request_count(const std::string& path) const;

 private:
  httplib::Server server_;
  int port_ = 0;
  std::atomic<int> not_found_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace kerno::testing

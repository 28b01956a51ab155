#include "support/media_server.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace kerno::testing {

bool run_ffmpeg(const std::string& arguments) {
  const std::string command = "ffmpeg -v error -nostdin -y " + arguments;
  return std::system(command.c_str()) == 0;
}

bool make_media(const std::string& output_arguments) {
  return run_ffmpeg(
      "-f lavfi -i testsrc=size=640x360:rate=25 -f lavfi -i sine -t 5 "
      "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac " +
      output_arguments);
}

MediaServer::MediaServer(const std::filesystem::path& folder) {
  server_.set_mount_point("/", folder.string());
  // One request per connection, so stopping never waits for an idle player.
  server_.set_keep_alive_max_count(1);
  // A request counts when it arrives: the log runs once the answer is sent,
  // which for a stream on a busy machine may be long after the player read it.
  server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
    std::lock_guard guard(mutex_);
    requests_.push_back(request.path);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server_.set_logger([this](const httplib::Request&, const httplib::Response& response) {
    if (response.status == 404) ++not_found_;
  });
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

MediaServer::~MediaServer() {
  server_.stop();
  thread_.join();
}

std::vector<std::string> MediaServer::requests() const {
  std::lock_guard guard(mutex_);
  return requests_;
}

size_t MediaServer::request_count(const std::string& path) const {
  std::lock_guard guard(mutex_);
  return static_cast<size_t>(std::count(requests_.begin(), requests_.end(), path));
}

}  // namespace kerno::testing

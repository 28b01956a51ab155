#pragma once
// Files that are not regular files, for tests of readers that must refuse
// them at once rather than wait on them.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

#include "support/wait.hpp"

namespace kerno::testing {

// A named pipe with no writer: opening it to read, the usual way, waits for
// one for good.
class Fifo {
 public:
  explicit Fifo(std::filesystem::path path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path_.string());
  }
  const std::filesystem::path& path() const { return path_; }
  // Opens it for writing and closes it again: a reader waiting in open()
  // goes on, and reads nothing.
  void release() const {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }

 private:
  std::filesystem::path path_;
};

// Runs `work` on a thread of its own and says whether it ended within
// `limit`. A reader that waits on the pipe past the deadline is released
// then, so the test ends either way.
inline bool finishes_within(std::chrono::seconds limit, const Fifo& fifo, const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread runner([&] {
    work();
    done = true;
  });
  const bool in_time = wait_until([&] { return done.load(); }, limit);
  while (!done) {
    fifo.release();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  runner.join();
  return in_time;
}

}  // namespace kerno::testing

/*
 * Measures one piece of work's memory by forking: the child reads its resident size, runs the
 * work, then writes the rise of its peak, a newline and the work's text down a pipe, which the
 * parent reads to the end before reaping the child. ProviderProcess forks the same way to host a
 * FakeProvider: one pipe brings the bound port back, and the other stays open in the parent so the
 * child serves until it is closed. Both rely on Linux /proc.
 */
#include "support/child_memory.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/fake_provider.hpp"

namespace kerno::testing {

double memory_figure(std::string_view name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // For a line like "VmHWM:  123 kB" the text after the name and colon is read as kB, so 123
    // gives 125952 bytes.
    if (line.starts_with(name)) return std::stod(line.substr(name.size() + 1)) * 1024;  // "VmHWM:  123 kB"
  }
  return -1;
}

namespace {

bool has_other_threads() {
  std::error_code error;
  const std::filesystem::directory_iterator tasks("/proc/self/task", error);
  if (error) return false;
  // Each entry under /proc/self/task is one thread, so more than one means another thread exists;
  // an unreadable folder counts as none.
  return std::distance(tasks, std::filesystem::directory_iterator()) > 1;
}

// Earlier tests in this process may have left parallel work's helpers, which end after a few idle seconds.
bool other_threads_end() {
  // Polls every 50 ms for up to 20 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (has_other_threads()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::string read_all(int fd) {
  std::string text;
  char block[512];
  // Reads until end of file or an error; end of file comes only once every write end of the pipe
  // is closed.
  for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) text.append(block, size_t(got));
  return text;
}

}  // namespace

ChildRun run_in_child(const std::function<std::string()>& work) {
  if (!other_threads_end()) return {"the test process has other threads: a child forked now could wait for good"};
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {"no pipe"};
  // A failed fork leaves `child` negative, skips the child branch and is reported as no report
  // below.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    const double before = memory_figure("VmRSS");
    std::string outcome = work();
    // The number comes first so the parent can split the report at its first newline.
    std::string report = std::to_string(memory_figure("VmHWM") - before) + "\n" + outcome;
    for (size_t sent = 0; sent < report.size();) {
      const ssize_t written = ::write(pipe_ends[1], report.data() + sent, report.size() - sent);
      // A failed write stops sending; the parent then finds a short or empty report.
      if (written <= 0) break;
      sent += static_cast<size_t>(written);
    }
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  // The parent closed its own write end just before, so this read ends when the child exits and
  // closes the other.
  const std::string report = read_all(pipe_ends[0]);
  ::close(pipe_ends[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || report.find('\n') == std::string::npos) {
    return {"no report from the child"};
  }
  // stod reads the leading number and stops at the newline.
  return {report.substr(report.find('\n') + 1), std::stod(report)};
}

ProviderProcess::ProviderProcess(const std::function<void(FakeProvider&)>& setup) {
  int port_pipe[2];
  int hold_pipe[2];
  if (::pipe(port_pipe) != 0) return;
  if (::pipe(hold_pipe) != 0) {
    ::close(port_pipe[0]);
    ::close(port_pipe[1]);
    return;
  }
  // A failed fork leaves pid_ negative: no port is read and base_ stays empty, so url() gives
  // empty strings.
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(port_pipe[0]);
    ::close(hold_pipe[1]);
    {
      FakeProvider provider;
      setup(provider);
      const std::string port = std::to_string(provider.port());
      // The port is written only after setup and binding, and closing the pipe right after ends
      // the parent's read.
      [[maybe_unused]] const ssize_t written = ::write(port_pipe[1], port.data(), port.size());
      ::close(port_pipe[1]);
      // Serves until the test process closes its end or ends.
      read_all(hold_pipe[0]);
    }
    ::_exit(0);
  }
  ::close(port_pipe[1]);
  ::close(hold_pipe[0]);
  hold_fd_ = hold_pipe[1];
  const std::string port = pid_ > 0 ? read_all(port_pipe[0]) : std::string();
  ::close(port_pipe[0]);
  if (!port.empty()) base_ = "http://127.0.0.1:" + port;
}

ProviderProcess::~ProviderProcess() {
  // Closing the hold pipe ends the child's read, so it destroys its provider and exits; waitpid
  // then reaps it.
  if (hold_fd_ >= 0) ::close(hold_fd_);
  if (pid_ > 0) {
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

std::string ProviderProcess::url(const std::string& path) const { return base_.empty() ? std::string() : base_ + path; }

}  // namespace kerno::testing

#include "platform/termination.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace kerno::platform {
namespace {

// A signal handler may touch only a lock-free flag and write(2) on a pipe; the thread reading the pipe does the rest.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
std::atomic<bool> g_requested{false};
// Lives as long as the process, so a handler running while a watch ends never writes to a closed descriptor.
std::atomic<int> g_wake_fd{-1};
int g_read_fd = -1;

constexpr char kSignalled = 's';
constexpr char kStop = 'q';
constexpr int kSignals[] = {SIGTERM, SIGINT};
struct sigaction g_previous[std::size(kSignals)];

void on_signal(int signal_number) {
  const int saved_errno = errno;
  if (g_requested.exchange(true)) {
    // Asked twice (a second Ctrl+C): the program is stuck ending, so end it now.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
  }
  const int fd = g_wake_fd.load();
  if (fd >= 0 && write(fd, &kSignalled, 1) < 0) {
    // The pipe is full (it does not block): a wake is pending already.
  }
  errno = saved_errno;
}

}  // namespace

TerminationWatch::TerminationWatch(std::function<void()> wake) : wake_(std::move(wake)) {
  g_requested.store(false);
  if (g_read_fd < 0) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;  // no watch: the signals keep ending the process
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    g_read_fd = fds[0];
    g_wake_fd.store(fds[1]);
  }
  watcher_ = std::thread([this] {
    for (;;) {
      char byte = 0;
      const ssize_t got = read(g_read_fd, &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0 || byte == kStop) return;
      if (wake_) wake_();
    }
  });
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], nullptr, &g_previous[i]);
    // A signal ignored from the start stays so (SIGINT of a program a shell started in the background).
    if (g_previous[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  }
}

TerminationWatch::~TerminationWatch() {
  if (!watcher_.joinable()) return;
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  // The stop byte must get through even behind a pipe full of wakes.
  for (;;) {
    if (write(g_wake_fd.load(), &kStop, 1) == 1) break;
    if (errno != EINTR && errno != EAGAIN) break;
    std::this_thread::yield();
  }
  watcher_.join();
}

bool TerminationWatch::requested() const { return g_requested.load(); }

}  // namespace kerno::platform

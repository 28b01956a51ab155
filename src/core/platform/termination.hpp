#pragma once
// SIGTERM and SIGINT (logout, shutdown, `kill`, Ctrl+C) end the program as closing its window does, saving what that saves.

#include <functional>
#include <thread>

namespace kerno::platform {

// One at a time. While it lives the signals set a flag, and `wake` is called on a thread of its own (never in the
// handler) so a loop asleep in its event wait looks at the flag.
class TerminationWatch {
 public:
  explicit TerminationWatch(std::function<void()> wake);
  ~TerminationWatch();  // the previous handlers return
  TerminationWatch(const TerminationWatch&) = delete;
  TerminationWatch& operator=(const TerminationWatch&) = delete;

  bool requested() const;

 private:
  std::function<void()> wake_;
  std::thread watcher_;
};

}  // namespace kerno::platform

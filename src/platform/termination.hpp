#pragma once
// A request from outside to end the program (a desktop logout or shutdown,
// `kill`, Ctrl+C in a terminal): SIGTERM and SIGINT here. The program then
// ends the way closing its window does, saving what that saves.

#include <functional>
#include <thread>

namespace kerno::platform {

// While one lives, SIGTERM and SIGINT set a flag instead of ending the
// process at once, and `wake` is called (on a thread of its own, never inside
// the signal handler) so a loop asleep in its event wait looks at the flag.
// One at a time per process.
class TerminationWatch {
 public:
  explicit TerminationWatch(std::function<void()> wake);
  ~TerminationWatch();  // the previous handlers return
  TerminationWatch(const TerminationWatch&) = delete;
  TerminationWatch& operator=(const TerminationWatch&) = delete;

  // Whether an end was asked for since the watch started.
  bool requested() const;

 private:
  std::function<void()> wake_;
  std::thread watcher_;
};

}  // namespace kerno::platform

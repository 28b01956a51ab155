#pragma once
// Peak memory of one piece of work, measured in a child process so that
// nothing else the test process did or holds counts.

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace kerno::testing {

// "VmRSS" (now) or "VmHWM" (the peak) of this process, in bytes; -1 when
// /proc does not tell.
double memory_figure(std::string_view name);

struct ChildRun {
  std::string outcome;    // what `work` gave, or why the child told nothing
  double peak_rise = 0;   // bytes the child's peak rose above what it held when it started
};

// Runs `work` in a forked child and waits for it. Only this thread goes
// along, so the process must have no other: a thread that held a lock at the
// fork (the sanitizer's allocator has one) would leave the child waiting for
// good. A process with other threads gets that as the outcome, never a fork.
ChildRun run_in_child(const std::function<std::string()>& work);

class FakeProvider;

// A FakeProvider serving from a forked process of its own, for work run with
// run_in_child: its threads live there, never in the test process. Make it
// before this process starts any thread.
class ProviderProcess {
 public:
  explicit ProviderProcess(const std::function<void(FakeProvider&)>& setup);
  ~ProviderProcess();
  ProviderProcess(const ProviderProcess&) = delete;
  ProviderProcess& operator=(const ProviderProcess&) = delete;

  // Empty when the server did not start.
  std::string url(const std::string& path) const;

 private:
  pid_t pid_ = -1;
  int hold_fd_ = -1;  // closed when the server should end
  std::string base_;
};

}  // namespace kerno::testing

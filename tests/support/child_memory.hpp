#pragma once
// Peak memory of one piece of work, measured in a child process so that
// nothing else the test process did or holds counts.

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

// Runs `work` in a forked child (only this thread goes along: the work must
// not need the parent's other threads' locks) and waits for it.
ChildRun run_in_child(const std::function<std::string()>& work);

}  // namespace kerno::testing

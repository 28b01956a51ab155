#include "support/child_memory.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace kerno::testing {

double memory_figure(std::string_view name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(name)) return std::stod(line.substr(name.size() + 1)) * 1024;  // "VmHWM:  123 kB"
  }
  return -1;
}

ChildRun run_in_child(const std::function<std::string()>& work) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {"no pipe"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    const double before = memory_figure("VmRSS");
    std::string outcome = work();
    std::string report = std::to_string(memory_figure("VmHWM") - before) + "\n" + outcome;
    for (size_t sent = 0; sent < report.size();) {
      const ssize_t written = ::write(pipe_ends[1], report.data() + sent, report.size() - sent);
      if (written <= 0) break;
      sent += static_cast<size_t>(written);
    }
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string report;
  char block[512];
  for (ssize_t got; (got = ::read(pipe_ends[0], block, sizeof block)) > 0;) report.append(block, size_t(got));
  ::close(pipe_ends[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || report.find('\n') == std::string::npos) {
    return {"no report from the child"};
  }
  return {report.substr(report.find('\n') + 1), std::stod(report)};
}

}  // namespace kerno::testing

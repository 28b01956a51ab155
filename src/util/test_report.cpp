/*
 * When built with KERNO_TEST_REPORT, appends one-line records to the file named by the
 * KERNO_TEST_REPORT_FILE environment variable: frame timings, screen changes, notices and events.
 * Each line is flushed as it is written; otherwise every call does nothing. The shared report is
 * created on first use, and when there is no file each call returns before taking the lock.
 */
#include "util/test_report.hpp"

#if KERNO_TEST_REPORT

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace kerno::test_report {
namespace {

struct Report {
  std::mutex mutex;
  std::FILE* file = nullptr;
  unsigned long long frames = 0;
  std::string screen;
};

Report& report() {
  // Never destroyed: jobs may still report while the process ends.
  static Report* instance = [] {
    auto* made = new Report;
    // An unset or empty variable, or a file that cannot be opened, leaves reporting off for the
    // whole run.
    if (const char* path = std::getenv("KERNO_TEST_REPORT_FILE"); path && *path) made->file = std::fopen(path, "w");
    return made;
  }();
  return *instance;
}

// One record per line: line breaks inside a text would split it.
std::string one_line(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

void write_line(Report& r, const std::string& line) {
  std::fputs(line.c_str(), r.file);
  std::fputc('\n', r.file);
  std::fflush(r.file);
}

}  // namespace

bool active() { return report().file != nullptr; }

void frame(double cpu_ms, double wall_ms) {
  Report& r = report();
  if (!r.file) return;
  std::lock_guard lock(r.mutex);
  char line[128];
  // Frames count from one, so the first call writes "frame 1".
  std::snprintf(line, sizeof line, "frame %llu cpu_ms %.3f wall_ms %.3f", ++r.frames, cpu_ms, wall_ms);
  write_line(r, line);
}

void screen(std::string_view name) {
  Report& r = report();
  if (!r.file) return;
  std::lock_guard lock(r.mutex);
  // Only changes are written: two calls in a row with the same name give one line.
  if (r.screen == name) return;
  r.screen = name;
  write_line(r, "screen " + one_line(name));
}

void notice(std::string_view kind, std::string_view text) {
  Report& r = report();
  if (!r.file) return;
  std::lock_guard lock(r.mutex);
  write_line(r, "notice " + one_line(kind) + " " + one_line(text));
}

void event(std::string_view text) {
  Report& r = report();
  if (!r.file) return;
  std::lock_guard lock(r.mutex);
  write_line(r, "event " + one_line(text));
}

}  // namespace kerno::test_report

#else

namespace kerno::test_report {

bool active() { return false; }
void frame(double, double) {}
void screen(std::string_view) {}
void notice(std::string_view, std::string_view) {}
void event(std::string_view) {}

}  // namespace kerno::test_report

#endif

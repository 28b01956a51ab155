/*
 * Writes the end-to-end test report. One shared Report, made on first use, holds the open file and
 * the last written screen, dialog, states and rects. Each call formats one line under the mutex
 * and flushes it, and returns at once when no file is open. Builds without KERNO_TEST_REPORT get
 * empty calls.
 */
#include "util/test_report.hpp"

#if KERNO_TEST_REPORT

#include <cstdio>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <string>

namespace kerno::test_report {
namespace {

struct Report {
  std::mutex mutex;
  std::FILE* file = nullptr;
  unsigned long long frames = 0;
  std::string screen;
  std::string dialog = "none";
  std::map<std::string, std::array<int, 4>, std::less<>> rects;
  std::map<std::string, std::string, std::less<>> states;
};

Report& report() {
  // Never destroyed: jobs may still report while the process ends.
  static Report* instance = [] {
    auto* made = new Report;
    // The file opens only when the variable names a non-empty path; a failed fopen leaves file
    // null, which turns the whole report off.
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

double now_ms() {
  // Fractional milliseconds, so the at_ms fields can carry three decimals.
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void write_line(Report& r, const std::string& line) {
  std::fputs(line.c_str(), r.file);
  std::fputc('\n', r.file);
  // Flushed at every line, so each record is in the file as soon as the call returns.
  std::fflush(r.file);
}

}  // namespace

bool active() { return report().file != nullptr; }

void frame(double cpu_ms, double wall_ms) {
  Report& r = report();
  if (!r.file) return;
  std::lock_guard lock(r.mutex);
  char line[160];
  // The counter is pre-incremented, so the first frame reported is number 1.
  std::snprintf(line, sizeof line, "frame %llu cpu_ms %.3f wall_ms %.3f at_ms %.3f", ++r.frames, cpu_ms, wall_ms,
                now_ms());
  write_line(r, line);
}

void screen(std::string_view name) {
  Report& r = report();
  if (!r.file) return;
  std::lock_guard lock(r.mutex);
  // A screen name equal to the last one writes nothing.
  if (r.screen == name) return;
  r.screen = name;
  write_line(r, "screen " + one_line(name));
}

void dialog(std::string_view name) {
  Report& r = report();
  if (!r.file) return;
  std::lock_guard lock(r.mutex);
  if (r.dialog == name) return;
  r.dialog = name;
  write_line(r, "dialog " + one_line(name));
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

void state(std::string_view key, std::string_view value) {
  Report& r = report();
  if (!r.file) return;
  std::lock_guard lock(r.mutex);
  auto found = r.states.find(key);
  // std::less<> lets a string_view find an entry without building a string. An unchanged value
  // writes nothing, and a state is written as an event line.
  if (found != r.states.end() && found->second == value) return;
  r.states[std::string(key)] = std::string(value);
  write_line(r, "event " + one_line(key) + " " + one_line(value));
}

void mark(std::string_view name) {
  Report& r = report();
  if (!r.file) return;
  std::lock_guard lock(r.mutex);
  char time[80];
  // The process's CPU time too: on a busy machine it says more than the clock.
  std::snprintf(time, sizeof time, " at_ms %.3f cpu_ms %.1f", now_ms(),
                static_cast<double>(std::clock()) * 1e3 / CLOCKS_PER_SEC);
  write_line(r, "mark " + one_line(name) + time);
}

void rect(std::string_view name, float x0, float y0, float x1, float y1) {
  Report& r = report();
  if (!r.file) return;
  std::lock_guard lock(r.mutex);
  // Coordinates are truncated toward zero, so 10.9 and 10.2 give the same box and a sub-pixel move
  // writes nothing.
  const std::array<int, 4> box{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
  auto found = r.rects.find(name);
  if (found != r.rects.end() && found->second == box) return;
  r.rects[std::string(name)] = box;
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, " %d %d %d %d", box[0], box[1], box[2], box[3]);
  std::string key = one_line(name);
  for (char& c : key)
    if (c == ' ') c = '_';
  write_line(r, "rect " + key + numbers);
}

}  // namespace kerno::test_report

#else

namespace kerno::test_report {

// Without KERNO_TEST_REPORT every call does nothing and active() is false.
bool active() { return false; }
void frame(double, double) {}
void screen(std::string_view) {}
void dialog(std::string_view) {}
void notice(std::string_view, std::string_view) {}
void event(std::string_view) {}
void state(std::string_view, std::string_view) {}
void mark(std::string_view) {}
void rect(std::string_view, float, float, float, float) {}

}  // namespace kerno::test_report

#endif

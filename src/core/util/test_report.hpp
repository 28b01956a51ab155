#pragma once
// What the end-to-end tests read: only a build with KERNO_TEST_REPORT writes it, and only when KERNO_TEST_REPORT_FILE
// names the file. "at_ms" is wall-clock milliseconds since 1970, to compare with the clock of the test script.
// One line per record, flushed at once; screen, dialog, state events and rects are written only when they change:
//   frame <n> cpu_ms <thread CPU> wall_ms <wall> at_ms <frame end> | mark <name> at_ms <t> cpu_ms <process CPU>
//   screen <name> | dialog <name or none> | notice <kind> <text> | event <text> | event <key> <value> (a state)
//   rect <name> <x0> <y0> <x1> <y1> (window pixels)

#include <string_view>

namespace kerno::test_report {

bool active();
void frame(double cpu_ms, double wall_ms);
void screen(std::string_view name);
void dialog(std::string_view name);
void notice(std::string_view kind, std::string_view text);
void event(std::string_view text);
void state(std::string_view key, std::string_view value);
// A moment of the program's start, for the start-up figures.
void mark(std::string_view name);
// Where the item a test clicks by name was drawn (see widgets/test_marks.hpp).
void rect(std::string_view name, float x0, float y0, float x1, float y1);

}  // namespace kerno::test_report

#pragma once
// What the end-to-end tests read about a running program: frame times, the
// screen shown, notices. Only a build with the KERNO_TEST_REPORT option writes
// it, and only when the environment names the file (KERNO_TEST_REPORT_FILE);
// in every other build these calls do nothing.
//
// Times "at_ms" are milliseconds since 1970 (wall clock, to be compared with
// the clock of the script that started the program).
//
// One line per record, flushed at once, fields separated by a space:
//   frame <number> cpu_ms <thread CPU time> wall_ms <wall time> at_ms <end of the frame>
//   mark <name> at_ms <time> cpu_ms <CPU time of the process so far>   (a step of the program's start)
//   screen <name>              (written when the name changes)
//   dialog <name>              (the open dialog, "none"; written when it changes)
//   notice <kind> <text>
//   event <text>
//   event <key> <value>        (a state: written when its value changes)
//   rect <name> <x0> <y0> <x1> <y1>   (window pixels; written when it changes)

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

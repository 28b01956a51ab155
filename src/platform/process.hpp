#pragma once
// Starting other programs: external players, the system's opener, installers.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace kerno::platform {

// Starts `program` with `arguments` (no shell is involved: every argument
// reaches the program as it is) and returns without waiting for it. The
// child is reaped in the background, so no zombie stays behind. A program
// name without a slash is looked up on PATH.
Status spawn_detached(const std::string& program, const std::vector<std::string>& arguments);

// The same start, for callers that word their own sentence: the operating
// system's reason when it fails ("No such file or directory"), else empty.
std::string start_detached(const std::string& program, const std::vector<std::string>& arguments);

// What a program that ran to its end printed on its standard output.
struct ProgramOutput {
  int exit_code = -1;  // -1 when it did not exit normally
  std::string output;
};

// Runs `program` (a path) with `arguments`, no shell, reading its standard
// output, and waits for it to end. None when it could not be started.
std::optional<ProgramOutput> run_and_read(const std::filesystem::path& program,
                                          const std::vector<std::string>& arguments);

// Whether `path` names an executable regular file.
bool is_executable_file(const std::filesystem::path& path);

// The first executable called `name` in the folders of PATH.
std::filesystem::path find_on_path(const std::string& name);

// The desktop's program that opens an address with the user's chosen app.
inline constexpr const char* kSystemOpener = "xdg-open";

}  // namespace kerno::platform

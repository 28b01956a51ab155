#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace kerno::platform {

// No shell: every argument reaches the program as it is. The child is reaped in the background; a name without a
// slash is looked up on PATH.
Status spawn_detached(const std::string& program, const std::vector<std::string>& arguments);

// For callers that word their own sentence: the system's reason when the start fails, else empty.
std::string start_detached(const std::string& program, const std::vector<std::string>& arguments);

struct ProgramOutput {
  int exit_code = -1;  // -1 when it did not exit normally
  std::string output;
};

// `program` is a path; no shell. None when it could not be started.
std::optional<ProgramOutput> run_and_read(const std::filesystem::path& program,
                                          const std::vector<std::string>& arguments);

bool is_executable_file(const std::filesystem::path& path);

std::filesystem::path find_on_path(const std::string& name);

inline constexpr const char* kSystemOpener = "xdg-open";

}  // namespace kerno::platform

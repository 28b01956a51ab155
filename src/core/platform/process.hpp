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

// Before any thread starts (it sets the environment): the OpenGL driver keeps no shader cache on disk for this
// process. Mesa writes that cache from a thread of the lowest priority, and a process ends only once each of its
// threads has run again: on a busy computer that thread held the end of the program for seconds after a long
// session. A setting the user made stays, and the programs this one starts get the environment without it.
void leave_shader_disk_cache_off_before_threads();

}  // namespace kerno::platform

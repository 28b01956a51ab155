#pragma once
// Files that other users of the computer must not be able to swap or read:
// downloaded programs saved before they are started.

#include <filesystem>
#include <string_view>

#include "util/result.hpp"

namespace kerno::platform {

// Makes a new folder inside `parent`, private to the user (mode 0700) and
// named `prefix` plus a unique suffix, and writes `bytes` there to a new file
// called `name` (created exclusively, never through a link, readable and
// runnable by the user alone). The failure is the system's description.
Result<std::filesystem::path> save_private_program(const std::filesystem::path& parent, std::string_view prefix,
                                                   std::string_view name, std::string_view bytes);

}  // namespace kerno::platform

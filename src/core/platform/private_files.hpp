#pragma once
// Downloaded programs are saved so that no other user of the computer can swap or read them before they start.

#include <filesystem>
#include <string_view>

#include "util/result.hpp"

namespace kerno::platform {

// In a new folder in `parent`, `prefix` plus a unique suffix, mode 0700; the file is created exclusively, never
// through a link, readable and runnable by the user alone.
Result<std::filesystem::path> save_private_program(const std::filesystem::path& parent, std::string_view prefix,
                                                   std::string_view name, std::string_view bytes);

}  // namespace kerno::platform

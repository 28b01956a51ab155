#pragma once
// Showing a folder in the desktop's file manager.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace kerno::platform {

// The folder made absolute and created (private to the user) when missing;
// none when it still is not a folder.
std::optional<std::filesystem::path> prepare_folder_to_open(const std::filesystem::path& folder);

// The command that opens an absolute folder, program first. The folder is
// one argument and starts with "/", so it can never read as an option.
std::vector<std::string> open_folder_command(const std::filesystem::path& absolute_folder);

// Prepares the folder and opens it without waiting; no shell is involved.
Status open_folder(const std::filesystem::path& folder);

}  // namespace kerno::platform

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace kerno::platform {

// Made absolute and created (private to the user) when missing; none when it still is not a folder.
std::optional<std::filesystem::path> prepare_folder_to_open(const std::filesystem::path& folder);

// The folder is one argument starting with "/", so it can never read as an option.
std::vector<std::string> open_folder_command(const std::filesystem::path& absolute_folder);

Status open_folder(const std::filesystem::path& folder);

// Only "https://", "http://" and "mailto:", so a text that reads as an option or a file never reaches the handler.
bool is_openable_link(std::string_view address);
Status open_link(std::string_view address);

}  // namespace kerno::platform

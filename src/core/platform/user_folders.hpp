#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kerno::platform {

// XDG_PICTURES_DIR of user-dirs.dirs in $XDG_CONFIG_HOME (or ~/.config), else ~/Pictures; none without a home.
// The file is read, never run.
std::optional<std::filesystem::path> pictures_folder();

// "$HOME" expanded to `home`; none when absent or not absolute.
std::optional<std::filesystem::path> pictures_entry(std::string_view file_text, const std::filesystem::path& home);

}  // namespace kerno::platform

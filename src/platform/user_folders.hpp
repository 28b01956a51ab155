#pragma once
// The user's own folders as the desktop names them.

#include <filesystem>
#include <optional>
#include <string_view>

namespace kerno::platform {

// The Pictures folder: XDG_PICTURES_DIR of the user-dirs.dirs file in
// $XDG_CONFIG_HOME (or ~/.config), else ~/Pictures; none without a home.
// The file is read, never run.
std::optional<std::filesystem::path> pictures_folder();

// The XDG_PICTURES_DIR entry of a user-dirs.dirs text, "$HOME" expanded to
// `home`; none when absent or not absolute.
std::optional<std::filesystem::path> pictures_entry(std::string_view file_text, const std::filesystem::path& home);

}  // namespace kerno::platform

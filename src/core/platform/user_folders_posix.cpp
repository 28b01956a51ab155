/*
 * Finds the user's pictures folder from the XDG_PICTURES_DIR line of user-dirs.dirs, falling back
 * to Pictures in the home folder. pictures_folder picks the config folder and reads the file, and
 * pictures_entry parses that text line by line without running anything.
 */
#include "platform/user_folders.hpp"

#include <cstdlib>
#include <string>

#include "platform/files.hpp"

namespace kerno::platform {

std::optional<std::filesystem::path> pictures_entry(std::string_view text, const std::filesystem::path& home) {
  std::optional<std::filesystem::path> found;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    // Only a double-quoted value is accepted, so XDG_PICTURES_DIR=$HOME/Pictures without quotes is
    // skipped.
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
    line = line.substr(1, line.size() - 2);
    // The format's only escapes: a backslash before any character keeps it.
    std::string value;
    for (size_t i = 0; i < line.size(); ++i) {
      // A trailing lone backslash is kept as itself. For example, a\"b inside the quotes becomes
      // a"b.
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value.push_back(line[i]);
    }
    std::filesystem::path path;
    if (value == "$HOME") {
      path = home;
    } else if (value.starts_with("$HOME/")) {
      if (home.empty()) continue;
      // substr(6) drops the "$HOME/" prefix, so "$HOME/Bilder" becomes home/Bilder.
      path = home / value.substr(6);
    } else if (!value.empty() && value.front() == '/') {
      path = value;
    } else {
      continue;
    }
    found = path.lexically_normal();  // the last entry counts, as in the desktop's own reader
  }
  return found;
}

std::optional<std::filesystem::path> pictures_folder() {
  const char* home_value = std::getenv("HOME");
  // A HOME that is unset or relative counts as no home at all.
  const std::filesystem::path home = home_value != nullptr && home_value[0] == '/' ? home_value : "";
  std::filesystem::path config;
  if (const char* value = std::getenv("XDG_CONFIG_HOME"); value != nullptr && value[0] == '/') {
    config = value;
  } else if (!home.empty()) {
    config = home / ".config";
  }
  if (!config.empty()) {
    if (std::optional<std::string> text = read_whole_file(config / "user-dirs.dirs")) {
      // A file without a usable entry falls through to home/Pictures.
      if (auto entry = pictures_entry(*text, home)) return entry;
    }
  }
  if (!home.empty()) return home / "Pictures";
  return std::nullopt;
}

}  // namespace kerno::platform

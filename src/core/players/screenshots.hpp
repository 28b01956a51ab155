#pragma once
// Where screenshots go and what they are called.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kerno {

// Letters, marks and numbers of any script, spaces and "-" stay; every other
// character (path separators, dots, controls, symbols) becomes "_".
std::string sanitize_file_name(std::string_view text);

// The local date and time as "%Y-%m-%d %H-%M-%S".
std::string screenshot_time_stamp(int64_t unix_seconds);

// The "Kerno" folder inside the Pictures folder (or inside the data folder
// when there is none), created private to the user when missing. A failure
// to create it is left to the writer to find.
std::filesystem::path screenshot_folder();

// "{title} {stamp}.png" in `folder`, the title made safe, trimmed and kept
// to a length every file system takes; " (2)", " (3)"... before ".png" when
// a file of that name exists or is `reserved` (asked for, not written yet).
std::filesystem::path free_screenshot_path(const std::filesystem::path& folder, std::string_view title,
                                           std::string_view stamp,
                                           const std::vector<std::filesystem::path>& reserved = {});

// A folder as the notice names it: the home folder written "~".
std::string shown_folder(const std::filesystem::path& folder);

}  // namespace kerno

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kerno {

// Letters, marks and numbers of any script, spaces and "-" stay; anything else (separators, dots) becomes "_".
std::string sanitize_file_name(std::string_view text);

// The local date and time as "%Y-%m-%d %H-%M-%S".
std::string screenshot_time_stamp(int64_t unix_seconds);

// "Kerno" in Pictures (else in the data folder), made private to the user when missing; failures left to the writer.
std::filesystem::path screenshot_folder();

// "{title} {stamp}.png", the title made safe and short enough for any file system; " (2)", " (3)"... before ".png"
// when that name exists or is `reserved` (asked for, not written yet).
std::filesystem::path free_screenshot_path(const std::filesystem::path& folder, std::string_view title,
                                           std::string_view stamp,
                                           const std::vector<std::filesystem::path>& reserved = {});

// A folder as the notice names it: the home folder written "~".
std::string shown_folder(const std::filesystem::path& folder);

}  // namespace kerno

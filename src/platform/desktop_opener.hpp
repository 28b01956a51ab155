#pragma once
// The desktop's opener (kSystemOpener): a folder shown in the file manager,
// a web page or an e-mail address handed to their program.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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

// Whether the desktop's handler is given this address: only web pages
// ("https://", "http://") and e-mail addresses ("mailto:"), so a text that
// reads as an option or a file never reaches it.
bool is_openable_link(std::string_view address);
// Opens such an address without waiting.
Status open_link(std::string_view address);

}  // namespace kerno::platform

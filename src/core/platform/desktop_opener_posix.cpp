/*
 * Opens a folder or a link by starting the system opener (`kSystemOpener`) as a detached process
 * with the target as its only argument. For a folder, `prepare_folder_to_open` first turns the
 * path into an absolute, normalised folder that exists, and `open_folder_command` builds the
 * argument list from it. For a link, `is_openable_link` accepts only the three allowed prefixes
 * before anything is started.
 */
#include "platform/desktop_opener.hpp"

#include <system_error>

#include "platform/files.hpp"
#include "platform/process.hpp"

namespace kerno::platform {

namespace fs = std::filesystem;

std::optional<fs::path> prepare_folder_to_open(const fs::path& folder) {
  if (folder.empty()) return std::nullopt;
  std::error_code error;
  fs::path absolute = fs::absolute(folder, error);
  if (error) return std::nullopt;
  absolute = absolute.lexically_normal();
  // A failure to create the folder is ignored here; the directory check below decides, so a
  // missing folder that could not be made gives none.
  if (!fs::exists(absolute, error)) (void)create_private_directories(absolute);
  if (!fs::is_directory(absolute, error)) return std::nullopt;
  return absolute;
}

std::vector<std::string> open_folder_command(const fs::path& absolute_folder) {
  return {kSystemOpener, absolute_folder.string()};
}

Status open_folder(const fs::path& folder) {
  auto prepared = prepare_folder_to_open(folder);
  if (!prepared) return fail("Couldn't open the folder " + folder.string() + ".");
  const std::vector<std::string> command = open_folder_command(*prepared);
  // The front of the list is the program to run and the rest are its arguments, so the folder is
  // passed as a single argument.
  return spawn_detached(command.front(), {command.begin() + 1, command.end()});
}

bool is_openable_link(std::string_view address) {
  return address.starts_with("https://") || address.starts_with("http://") || address.starts_with("mailto:");
}

Status open_link(std::string_view address) {
  if (!is_openable_link(address)) return fail("Couldn't open " + std::string(address) + ".");
  return spawn_detached(kSystemOpener, {std::string(address)});
}

}  // namespace kerno::platform

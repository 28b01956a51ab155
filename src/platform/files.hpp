#pragma once
// File-system services that differ between operating systems.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/memory.hpp"
#include "util/result.hpp"

namespace kerno::platform {

// The per-user folder where applications keep their data: the roaming
// application data folder on Windows; $XDG_DATA_HOME (when absolute) or
// ~/.local/share elsewhere. None when it cannot be found.
std::optional<std::filesystem::path> user_data_folder();

// Creates the folder and every missing ancestor, each private to the user.
Status create_private_directories(const std::filesystem::path& folder);

// Writes the whole file (created private to the user, or truncated) and
// flushes it to the disk before returning.
Status write_file_durably(const std::filesystem::path& path, std::string_view bytes);

// Moves `from` over `to`, replacing it, and makes the move durable.
Status replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// The whole content of a file; the failure says why it could not be read.
// Anything but a regular file (a folder, a named pipe, a device) is refused
// unread, with the message "PATH is not a file".
struct ReadFailure {
  bool missing = false;     // the file does not exist
  bool too_large = false;   // more bytes than the caller takes
  bool not_a_file = false;  // a folder, a named pipe, a device
  std::string message;
};
std::optional<std::string> read_whole_file(const std::filesystem::path& path, ReadFailure* failure = nullptr);
// The same into a buffer meant for large files (see InputBuffer), with at
// least `spare` bytes of room after the content for a reader that reads ahead.
// A file of more than `most_bytes` is refused as too large: by its size before
// anything is read, or once it has grown past them while being read.
std::optional<InputBuffer> read_whole_file_into_buffer(const std::filesystem::path& path, size_t spare,
                                                       ReadFailure* failure = nullptr,
                                                       uint64_t most_bytes = UINT64_MAX);

}  // namespace kerno::platform

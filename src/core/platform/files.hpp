#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/memory.hpp"
#include "util/result.hpp"

namespace kerno::platform {

// Windows' roaming application data folder; $XDG_DATA_HOME (when absolute) or ~/.local/share elsewhere.
std::optional<std::filesystem::path> user_data_folder();

// Every missing ancestor too, each private to the user.
Status create_private_directories(const std::filesystem::path& folder);

// Created private to the user (or truncated) and flushed to the disk before returning.
Status write_file_durably(const std::filesystem::path& path, std::string_view bytes);

// Replaces `to` and makes the move durable.
Status replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Anything but a regular file is refused unread, as "PATH is not a file".
struct ReadFailure {
  bool missing = false;     // the file does not exist
  bool too_large = false;   // more bytes than the caller takes
  bool not_a_file = false;  // a folder, a named pipe, a device
  std::string message;
};
std::optional<std::string> read_whole_file(const std::filesystem::path& path, ReadFailure* failure = nullptr);
// At least `spare` bytes of room after the content, for readers that read ahead. A file of more than `most_bytes`
// is refused as too large, by its size before anything is read or once it grows past them.
std::optional<InputBuffer> read_whole_file_into_buffer(const std::filesystem::path& path, size_t spare,
                                                       ReadFailure* failure = nullptr,
                                                       uint64_t most_bytes = UINT64_MAX);

}  // namespace kerno::platform

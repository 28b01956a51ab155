#pragma once
// The data folder and the way every file in it is written.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "util/result.hpp"

namespace kerno {

// The data folder, evaluated afresh at every call: TALVESK_DATA_DIR unchanged
// when set (even empty), else "Kerno" in the user's data folder, else "Kerno"
// under the working folder.
std::filesystem::path data_dir();

// The load sizes file of a playlist: "sizes_<id>.txt" in the data folder
// (written and read by the load progress; a file of the playlist's, as its
// cache is).
std::filesystem::path step_sizes_path(uint64_t playlist_id);

// The sibling a file is written to before it replaces the file: the same
// name with the extension "tmp".
std::filesystem::path temporary_sibling(const std::filesystem::path& path);

// Holds off this process's writes of `path` (write_atomic takes the same
// lock) while it lives: for a reader that may remove what it read.
std::unique_lock<std::mutex> hold_writes_of(const std::filesystem::path& path);

// Writes `bytes` to the "tmp" sibling, flushes it to the disk and moves it
// over `path`, creating missing folders first. A failed write removes its
// temporary and leaves the previous file as it was. Writers of the same path
// in this process take turns, so two loads of one playlist never share the
// temporary file.
Status write_atomic(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kerno

#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "util/result.hpp"

namespace kerno {

// Read at every call: TALVESK_DATA_DIR when set (even empty), else "Kerno" in the user's data folder, else in ".".
std::filesystem::path data_dir();

std::filesystem::path step_sizes_path(uint64_t playlist_id);

std::filesystem::path temporary_sibling(const std::filesystem::path& path);

// Holds off this process's writes of `path` while it lives, for a reader that may remove what it read.
std::unique_lock<std::mutex> hold_writes_of(const std::filesystem::path& path);

// Through the flushed "tmp" sibling, creating missing folders; a failure leaves the previous file as it was. Writers
// of one path in this process take turns, so two loads of a playlist never share the temporary.
Status write_atomic(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kerno

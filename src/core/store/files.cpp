/*
 * Locates the data folder and writes files there by replacing each one whole through a temporary
 * sibling. A process-wide mutex per normalised path makes writers of one file, and readers holding
 * hold_writes_of, take turns.
 */
#include "store/files.hpp"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/files.hpp"

namespace kerno {
namespace fs = std::filesystem;

namespace {

// Kept for the run: the program writes only a handful of distinct files.
std::mutex& lock_for(const fs::path& path) {
  static std::mutex registry_lock;
  static std::map<std::string, std::unique_ptr<std::mutex>> locks;
  std::lock_guard guard(registry_lock);
  // Keyed by the lexically normal string, so "data/./x" and "data/x" share a mutex. No entry is
  // ever erased, so the returned reference stays valid for the run.
  auto& slot = locks[path.lexically_normal().string()];
  if (!slot) slot = std::make_unique<std::mutex>();
  return *slot;
}

}  // namespace

fs::path data_dir() {
  if (const char* configured = std::getenv("TALVESK_DATA_DIR")) return fs::path(configured);
  if (auto base = platform::user_data_folder()) return *base / "Kerno";
  return fs::path(".") / "Kerno";
}

fs::path step_sizes_path(uint64_t playlist_id) {
  return data_dir() / ("sizes_" + std::to_string(playlist_id) + ".txt");
}

fs::path temporary_sibling(const fs::path& path) {
  fs::path sibling = path;
  // replace_extension swaps the last extension: "sizes_3.txt" becomes "sizes_3.tmp", the name
  // remove_leftover_temporaries looks for.
  sibling.replace_extension("tmp");
  return sibling;
}

std::unique_lock<std::mutex> hold_writes_of(const fs::path& path) { return std::unique_lock(lock_for(path)); }

Status write_atomic(const fs::path& path, std::string_view bytes) {
  if (path.has_parent_path()) {
    // Folders are created before the path's lock is taken, so the lock covers only the temporary
    // and the replace.
    if (Status status = platform::create_private_directories(path.parent_path()); !status.ok()) return status;
  }
  std::lock_guard guard(lock_for(path));
  fs::path sibling = temporary_sibling(path);
  Status status = platform::write_file_durably(sibling, bytes);
  if (status.ok()) status = platform::replace_file(sibling, path);
  if (!status.ok()) {
    // A part-written temporary would hold space the next write (the library's) needs on a full disk.
    std::error_code ignored;
    fs::remove(sibling, ignored);
  }
  return status;
}

}  // namespace kerno

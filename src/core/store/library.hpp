#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/records.hpp"
#include "util/result.hpp"

namespace kerno {

inline constexpr std::string_view kLibraryFileName = "library.json";

std::filesystem::path library_path();

struct StoreLoadReport {
  bool damaged = false;                     // a library file existed but could not be used
  std::filesystem::path kept_aside_as;      // where the damaged file now lies (empty when it could not be moved)
  size_t renumbered = 0;                    // playlists given a fresh id because another had theirs
};

// An unusable file is moved aside ("library.json.damaged-<unix seconds>") so the next save cannot destroy the user's
// playlists, and their caches and sizes files go (new playlists take their ids). Called at start, before any write.
Store load_store(StoreLoadReport* report = nullptr);

// The "tmp" siblings of the library, caches and sizes files: only a write that never finished leaves one.
void remove_leftover_temporaries();

Result<Store> parse_store(std::string_view bytes);

// Never throws.
Status save_store(const Store& store);

std::filesystem::path cached_catalog_path(uint64_t playlist_id);

// A cache names its playlist's id and the SHA-256 of its source (so it holds no login). None when absent, damaged or
// naming another playlist or none (an earlier version's): such a cache is removed, as it can never be read.
// `most_readers` as for read_cached_catalog.
std::optional<Catalog> load_cached_catalog(uint64_t playlist_id, const Source& source,
                                           size_t most_readers = SIZE_MAX);
// Counts cache clears: a load reads it first and hands it to save_cached_catalog, so a clear made meanwhile stays.
uint64_t cache_generation();
inline constexpr uint64_t kSpaceKeptForLibrary = 8 * 1024 * 1024;
// Errors are ignored. Nothing when the cache was cleared after `generation` was read, or when writing would leave
// less than kSpaceKeptForLibrary free: the cache can always be fetched again, the user's library can't.
void save_cached_catalog(uint64_t playlist_id, const Source& source, const Catalog& catalog,
                         std::optional<uint64_t> generation = std::nullopt);
void delete_cached_catalog(uint64_t playlist_id);

// Cache or sizes file: such an id is not handed out.
bool playlist_files_exist(uint64_t playlist_id);
void remove_playlist_files(uint64_t playlist_id);
void remove_files_of_no_playlist(const Store& store);

Status clear_cache();

}  // namespace kerno

#pragma once
// The library file and the per-playlist catalogue caches in the data folder.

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

// What load_store found, for an application that wants to tell the user.
struct StoreLoadReport {
  bool damaged = false;                     // a library file existed but could not be used
  std::filesystem::path kept_aside_as;      // where the damaged file now lies (empty when it could not be moved)
  size_t renumbered = 0;                    // playlists given a fresh id because another had theirs
};

// The library, or the default library when the file is missing or unusable.
// An unusable file is moved aside ("library.json.damaged-<unix seconds>") so
// that the next save cannot destroy the user's playlists, and the caches and
// sizes files of the playlists it held go: new playlists will take their ids.
// Called once at start, before anything writes: it also removes the
// temporaries a write that was killed left behind.
Store load_store(StoreLoadReport* report = nullptr);

// Removes "library.tmp" and the caches' "playlist-<id>.tmp" from the data
// folder: only a write that never finished leaves one.
void remove_leftover_temporaries();

Result<Store> parse_store(std::string_view bytes);

// Writes the whole library. Never throws; the result says whether it worked.
Status save_store(const Store& store);

// A playlist's files in the data folder, both named by its id: its catalogue
// cache (below) and its load sizes file (step_sizes_path, store/files.hpp).
std::filesystem::path cached_catalog_path(uint64_t playlist_id);

// A cache names the playlist that wrote it: its id and the SHA-256 of its
// source as the library writes it (a digest, so that the cache holds no login
// of its own). The cached catalogue of the playlist with this id and source,
// prepared for searching; none when absent or damaged, or when it names
// another playlist or none (a cache of an earlier version): such a cache is
// removed, since it can never be read.
std::optional<Catalog> load_cached_catalog(uint64_t playlist_id, const Source& source);
// Counts the clears of the cache in this process. A load reads it when it
// starts and hands it to save_cached_catalog, so a clear made while the load
// ran is not undone by the load's catalogue arriving afterwards.
uint64_t cache_generation();
inline constexpr uint64_t kSpaceKeptForLibrary = 8 * 1024 * 1024;
// Writes the cache of the playlist with this id and source (errors are
// ignored: the catalogue is fetched again next time); nothing when the cache
// was cleared after `generation` was read, or when writing it would leave less
// than kSpaceKeptForLibrary free: the cache can always be fetched again, the
// user's library can't.
void save_cached_catalog(uint64_t playlist_id, const Source& source, const Catalog& catalog,
                         std::optional<uint64_t> generation = std::nullopt);
void delete_cached_catalog(uint64_t playlist_id);

// Whether the data folder holds a file of this playlist id (its cache or its
// sizes file): such an id is not handed out.
bool playlist_files_exist(uint64_t playlist_id);
// Removes the cache and the sizes file of this id; errors are ignored.
void remove_playlist_files(uint64_t playlist_id);
// Removes every cache and sizes file whose id no playlist of `store` has.
void remove_files_of_no_playlist(const Store& store);

// Deletes every cached catalogue; the sentence says what could not be deleted.
Status clear_cache();

}  // namespace kerno

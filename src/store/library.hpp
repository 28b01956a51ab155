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
};

// The library, or the default library when the file is missing or unusable.
// An unusable file is moved aside ("library.json.damaged-<unix seconds>") so
// that the next save cannot destroy the user's playlists.
Store load_store(StoreLoadReport* report = nullptr);

Result<Store> parse_store(std::string_view bytes);

// Writes the whole library. Never throws; the result says whether it worked.
Status save_store(const Store& store);

std::filesystem::path cached_catalog_path(uint64_t playlist_id);
// The cached catalogue, prepared for searching; none when absent or damaged.
std::optional<Catalog> load_cached_catalog(uint64_t playlist_id);
void save_cached_catalog(uint64_t playlist_id, const Catalog& catalog);
void delete_cached_catalog(uint64_t playlist_id);
void clear_cache();

}  // namespace kerno

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "util/result.hpp"

namespace kerno {

// These save the library and return the save's outcome: the change stays in memory either way, and the caller tells
// the user when it could not be saved. `at` is Unix seconds from the caller's clock.
Status add_recent(Store& store, uint64_t playlist_id, const Item& item, std::string subtitle, int64_t at);
struct FavoriteToggle {
  bool now_favorite = false;
  Status saved;
};
FavoriteToggle toggle_favorite(Store& store, uint64_t playlist_id, const Item& item, int64_t at);
// Also its favourites, history entries and files (cache, sizes); saves the library.
Status remove_playlist(Store& store, uint64_t playlist_id);

// Above every id handed out before, passing over ids whose files (cache, sizes) remain in the data folder.
uint64_t next_playlist_id(Store& store);
// Removes any files of an earlier playlist of the new id; saves nothing.
uint64_t add_playlist(Store& store, std::string name, Source source, int64_t added_at);

// A hand-edited library (or a faulty version's) may hold two playlists with one id, which would share a cache: each
// after the first gets a fresh id. Gives how many; saves nothing.
size_t renumber_duplicate_playlists(Store& store);

// Made and saved when there is none yet; none when none could be made (the caller retries on its next sync).
using SecretGenerator = std::function<std::optional<std::string>()>;
struct DeviceSecret {
  std::optional<std::string> secret;
  Status saved;  // the save of a new secret; nothing to tell when none was made
};
DeviceSecret ensure_device_secret(Store& store, const SecretGenerator& generate);

bool is_favorite(const Store& store, uint64_t playlist_id, std::string_view key);

std::vector<Saved> saved_for_playlist(const std::vector<Saved>& list, std::optional<uint64_t> playlist_id);
std::vector<Saved> saved_for_playlist_take(const std::vector<Saved>& list, std::optional<uint64_t> playlist_id,
                                           size_t count);
void remove_saved_entry(std::vector<Saved>& list, uint64_t playlist_id, std::string_view key);
void remove_saved_for_playlist(std::vector<Saved>& list, uint64_t playlist_id);
void clear_saved_for_playlist(std::vector<Saved>& list, std::optional<uint64_t> playlist_id);

}  // namespace kerno

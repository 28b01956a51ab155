/*
 * Edits the library's saved-item lists, its playlists and its device secret in memory. Saved
 * entries are matched by playlist id together with the item's key, so one item can be saved once
 * per playlist. add_recent, toggle_favorite, remove_playlist, and ensure_device_secret when it
 * makes a secret, save the whole store and return that status. The list helpers, id allocation and
 * renumbering change memory only.
 */
#include "store/bookkeeping.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "store/library.hpp"

namespace kerno {

void remove_saved_entry(std::vector<Saved>& list, uint64_t playlist_id, std::string_view key) {
  std::erase_if(list, [&](const Saved& saved) { return saved.playlist == playlist_id && saved.item.key() == key; });
}

void remove_saved_for_playlist(std::vector<Saved>& list, uint64_t playlist_id) {
  std::erase_if(list, [&](const Saved& saved) { return saved.playlist == playlist_id; });
}

void clear_saved_for_playlist(std::vector<Saved>& list, std::optional<uint64_t> playlist_id) {
  if (playlist_id) remove_saved_for_playlist(list, *playlist_id);
}

// Keeps the list's order and stops once count entries match; no playlist or a count of 0 gives an
// empty list.
std::vector<Saved> saved_for_playlist_take(const std::vector<Saved>& list, std::optional<uint64_t> playlist_id,
                                           size_t count) {
  std::vector<Saved> matching;
  if (!playlist_id) return matching;
  for (const auto& saved : list) {
    if (matching.size() >= count) break;
    if (saved.playlist == *playlist_id) matching.push_back(saved);
  }
  return matching;
}

std::vector<Saved> saved_for_playlist(const std::vector<Saved>& list, std::optional<uint64_t> playlist_id) {
  return saved_for_playlist_take(list, playlist_id, std::numeric_limits<size_t>::max());
}

Status add_recent(Store& store, uint64_t playlist_id, const Item& item, std::string subtitle, int64_t at) {
  // Removing the old entry first keeps one entry per item and moves a replayed item to the front
  // with its new time and subtitle. Entries past kMaxRecent are then dropped from the end, the
  // oldest.
  remove_saved_entry(store.recent, playlist_id, item.key());
  store.recent.insert(store.recent.begin(), Saved{playlist_id, item, at, std::move(subtitle)});
  if (store.recent.size() > Store::kMaxRecent) store.recent.resize(Store::kMaxRecent);
  return save_store(store);
}

FavoriteToggle toggle_favorite(Store& store, uint64_t playlist_id, const Item& item, int64_t at) {
  auto found = std::find_if(store.favorites.begin(), store.favorites.end(), [&](const Saved& saved) {
    return saved.playlist == playlist_id && saved.item.key() == item.key();
  });
  // If no entry is found, this call adds the item at the front, so the newest favourite comes
  // first. If one is found, the call removes it.
  bool now_favorite = found == store.favorites.end();
  if (now_favorite) {
    store.favorites.insert(store.favorites.begin(), Saved{playlist_id, item, at, {}});
  } else {
    store.favorites.erase(found);
  }
  // Bumped on both outcomes, whether or not the save below succeeds.
  store.favorites_changes.bump();
  return FavoriteToggle{now_favorite, save_store(store)};
}

bool is_favorite(const Store& store, uint64_t playlist_id, std::string_view key) {
  return std::any_of(store.favorites.begin(), store.favorites.end(), [&](const Saved& saved) {
    return saved.playlist == playlist_id && saved.item.key() == key;
  });
}

Status remove_playlist(Store& store, uint64_t playlist_id) {
  std::erase_if(store.playlists, [&](const Playlist& playlist) { return playlist.id == playlist_id; });
  remove_saved_for_playlist(store.favorites, playlist_id);
  store.favorites_changes.bump();
  remove_saved_for_playlist(store.recent, playlist_id);
  // When the active playlist is removed, the first remaining playlist becomes active, or none when
  // no playlist is left.
  if (store.active == playlist_id) {
    store.active = store.playlists.empty() ? std::nullopt : std::optional(store.playlists.front().id);
  }
  remove_playlist_files(playlist_id);
  return save_store(store);
}

uint64_t next_playlist_id(Store& store) {
  // Starting from the larger of next_id and every playlist's id keeps an id already in the library
  // from being handed out again. Example: next_id 5 with playlists 3 and 7 gives 8, or 9 when a
  // cache or sizes file for 8 still exists.
  uint64_t largest = store.next_id;
  for (const auto& playlist : store.playlists) largest = std::max(largest, playlist.id);
  if (largest == std::numeric_limits<uint64_t>::max()) {
    // Only a hand-edited library gets here: take the smallest unused id rather than wrapping to 0.
    uint64_t candidate = 1;
    while (store.find_playlist(candidate) != nullptr) ++candidate;
    return candidate;
  }
  // An id whose files remain (a library set aside, a hand edit) is passed over: a new playlist starts with none.
  uint64_t id = largest + 1;
  while (id < std::numeric_limits<uint64_t>::max() && playlist_files_exist(id)) ++id;
  store.next_id = id;
  return id;
}

uint64_t add_playlist(Store& store, std::string name, Source source, int64_t added_at) {
  const uint64_t id = next_playlist_id(store);
  // Only an id handed out at the top of the range can still have files.
  remove_playlist_files(id);
  store.playlists.push_back(Playlist{id, std::move(name), std::move(source), added_at, std::nullopt});
  return id;
}

size_t renumber_duplicate_playlists(Store& store) {
  std::unordered_set<uint64_t> seen;
  std::vector<Playlist*> repeated;
  for (Playlist& playlist : store.playlists) {
    // The first playlist with an id keeps it, and each later one with the same id is collected.
    // Example: ids 4, 4, 2 keep 4 and 2 and give the second 4 a new id: 5 when next_id is at most
    // 4 and no files for 5 exist.
    if (!seen.insert(playlist.id).second) repeated.push_back(&playlist);
  }
  // Fresh ids come after every playlist is seen, so one never meets a later playlist's id.
  for (Playlist* playlist : repeated) playlist->id = next_playlist_id(store);
  return repeated.size();
}

DeviceSecret ensure_device_secret(Store& store, const SecretGenerator& generate) {
  // An existing secret is returned with an empty status, because nothing was saved.
  if (!store.device_secret.empty()) return {store.device_secret, {}};
  auto secret = generate ? generate() : std::nullopt;
  // A missing generator, no result or an empty result leaves the store unchanged and returns no
  // secret, so the next call tries again.
  if (!secret || secret->empty()) return {};
  store.device_secret = std::move(*secret);
  return {store.device_secret, save_store(store)};
}

}  // namespace kerno

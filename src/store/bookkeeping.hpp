#pragma once
// Changes to the library that have rules of their own: history, favourites,
// playlist removal, playlist ids and the pairing secret.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"

namespace kerno {

// Each of these saves the library when it changes it.
void add_recent(Store& store, uint64_t playlist_id, const Item& item, std::string subtitle);
bool toggle_favorite(Store& store, uint64_t playlist_id, const Item& item);
void remove_playlist(Store& store, uint64_t playlist_id);

uint64_t next_playlist_id(Store& store);

// The stored pairing secret, made (and saved) when there is none yet. None when
// no secret could be made; the caller tries again on its next sync.
using SecretGenerator = std::function<std::optional<std::string>()>;
std::optional<std::string> ensure_device_secret(Store& store, const SecretGenerator& generate);

bool is_favorite(const Store& store, uint64_t playlist_id, std::string_view key);

std::vector<Saved> saved_for_playlist(const std::vector<Saved>& list, std::optional<uint64_t> playlist_id);
std::vector<Saved> saved_for_playlist_take(const std::vector<Saved>& list, std::optional<uint64_t> playlist_id,
                                           size_t count);
void remove_saved_entry(std::vector<Saved>& list, uint64_t playlist_id, std::string_view key);
void remove_saved_for_playlist(std::vector<Saved>& list, uint64_t playlist_id);
void clear_saved_for_playlist(std::vector<Saved>& list, std::optional<uint64_t> playlist_id);

}  // namespace kerno

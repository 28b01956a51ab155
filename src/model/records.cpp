#include "model/records.hpp"

namespace kerno {

std::string_view item_kind_name(ItemKind kind) {
  switch (kind) {
    case ItemKind::Live: return "Live";
    case ItemKind::Movie: return "Movie";
    case ItemKind::Series: return "Series";
  }
  return "Live";
}

std::string_view player_choice_name(PlayerChoice choice) {
  switch (choice) {
    case PlayerChoice::Auto: return "Auto";
    case PlayerChoice::Builtin: return "Builtin";
    case PlayerChoice::Vlc: return "Vlc";
    case PlayerChoice::Mpv: return "Mpv";
    case PlayerChoice::Custom: return "Custom";
    case PlayerChoice::System: return "System";
  }
  return "Auto";
}

Section& Catalog::section(ItemKind kind) {
  switch (kind) {
    case ItemKind::Movie: return movies;
    case ItemKind::Series: return series;
    case ItemKind::Live: break;
  }
  return live;
}

const Section& Catalog::section(ItemKind kind) const {
  return const_cast<Catalog*>(this)->section(kind);
}

const Playlist* Store::find_playlist(uint64_t id) const {
  for (const auto& playlist : playlists) {
    if (playlist.id == id) return &playlist;
  }
  return nullptr;
}

Playlist* Store::find_playlist(uint64_t id) {
  return const_cast<Playlist*>(static_cast<const Store*>(this)->find_playlist(id));
}

const Playlist* Store::active_playlist() const { return active ? find_playlist(*active) : nullptr; }

}  // namespace kerno

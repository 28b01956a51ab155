/*
 * Holds the small behaviour of the record types: printable names for the two enums, conversion
 * between an Item and its plain ItemFields, choosing a catalogue section by kind, and finding
 * playlists in the library. Item's fields are private, so make_item is the only way shown here to
 * fill one, and item_fields turns it back into plain values. The const and non-const overloads
 * share one body each through a const_cast.
 */
#include "model/records.hpp"

#include "text/text.hpp"

namespace kerno {

// A value outside the three enumerators, such as a byte cast to 7, falls through the switch and
// gets "Live", so a name is always returned.
std::string_view item_kind_name(ItemKind kind) {
  switch (kind) {
    case ItemKind::Live: return "Live";
    case ItemKind::Movie: return "Movie";
    case ItemKind::Series: return "Series";
  }
  return "Live";
}

Item make_item(const ItemFields& fields) {
  Item item;
  item.key_ = fields.key;
  item.kind_ = fields.kind;
  item.name_ = fields.name;
  item.logo_ = fields.logo;
  item.group_ = fields.group;
  item.url_ = fields.url;
  item.stream_id_ = fields.stream_id;
  item.series_id_ = fields.series_id;
  item.rating_ = fields.rating;
  item.year_ = fields.year;
  item.plot_ = fields.plot;
  item.number_ = fields.number;
  // A search_name that is given is kept exactly as is, even when it does not match `name`; only an
  // absent one is derived by lower-casing `name`.
  if (fields.search_name) {
    item.search_name_ = *fields.search_name;
  } else {
    to_lower_into(fields.name, item.search_name_);
  }
  return item;
}

// search_name is always filled here, so make_item(item_fields(item)) copies the stored search form
// instead of computing it again.
ItemFields item_fields(const Item& item) {
  return ItemFields{.key = std::string(item.key()),
                    .kind = item.kind(),
                    .name = std::string(item.name()),
                    .logo = std::string(item.logo()),
                    .group = std::string(item.group()),
                    .url = std::string(item.url()),
                    .stream_id = item.stream_id(),
                    .series_id = item.series_id(),
                    .rating = std::string(item.rating()),
                    .year = std::string(item.year()),
                    .plot = std::string(item.plot()),
                    .number = item.number(),
                    .search_name = std::string(item.search_name())};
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

// Live and any value outside the enum both map to `live`.
Section& Catalog::section(ItemKind kind) {
  switch (kind) {
    case ItemKind::Movie: return movies;
    case ItemKind::Series: return series;
    case ItemKind::Live: break;
  }
  return live;
}

// Reuses the non-const switch; the result goes back out as a const reference, so nothing is
// changed through the cast.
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

// Null both when no playlist is active and when `active` holds an id that no playlist has.
const Playlist* Store::active_playlist() const { return active ? find_playlist(*active) : nullptr; }

}  // namespace kerno

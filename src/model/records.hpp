#pragma once
// The records of a catalogue and of the library.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kerno {

enum class ItemKind : uint8_t { Live = 0, Movie = 1, Series = 2 };

std::string_view item_kind_name(ItemKind kind);

// The parts of an item as plain values: how code outside a catalogue builder
// (tests, episodes, the library file, the App) makes one with `make_item`.
struct ItemFields {
  std::string key;  // "live:{id}", "movie:{id}", "series:{id}", "episode:{id}", or an M3U stream address
  ItemKind kind = ItemKind::Live;
  std::string name;
  std::string logo;
  std::string group;
  std::string url;
  std::optional<uint64_t> stream_id;
  std::optional<uint64_t> series_id;
  std::string rating;
  std::string year;
  std::string plot;
  uint32_t number = 0;
  // Lower-case form of `name` for searching; computed from `name` when absent.
  std::optional<std::string> search_name;

  bool operator==(const ItemFields&) const = default;
};

// One channel, movie or series. Read-only: made by `make_item` or by a
// catalogue builder. A copy is always safe to keep after its catalogue is gone.
class Item {
 public:
  Item() = default;

  std::string_view key() const { return key_; }
  ItemKind kind() const { return kind_; }
  std::string_view name() const { return name_; }
  std::string_view logo() const { return logo_; }
  std::string_view group() const { return group_; }
  std::string_view url() const { return url_; }
  std::optional<uint64_t> stream_id() const { return stream_id_; }
  std::optional<uint64_t> series_id() const { return series_id_; }
  std::string_view rating() const { return rating_; }
  std::string_view year() const { return year_; }
  std::string_view plot() const { return plot_; }
  uint32_t number() const { return number_; }
  // Lower-case form of `name` for searching; never written or read.
  std::string_view search_name() const { return search_name_; }

  bool operator==(const Item&) const = default;

 private:
  friend Item make_item(const ItemFields& fields);

  std::string key_;
  ItemKind kind_ = ItemKind::Live;
  std::string name_;
  std::string logo_;
  std::string group_;
  std::string url_;
  std::optional<uint64_t> stream_id_;
  std::optional<uint64_t> series_id_;
  std::string rating_;
  std::string year_;
  std::string plot_;
  uint32_t number_ = 0;
  std::string search_name_;
};

Item make_item(const ItemFields& fields);
ItemFields item_fields(const Item& item);

// One content kind of a catalogue: its items and their categories.
struct Section {
  std::vector<Item> items;
  std::vector<std::string> groups;  // display order
  std::vector<uint64_t> counts;     // items per entry of `groups`

  bool operator==(const Section&) const = default;
};

// The content of one playlist.
struct Catalog {
  Section live;
  Section movies;
  Section series;
  int64_t fetched_at = 0;  // Unix seconds

  Section& section(ItemKind kind);
  const Section& section(ItemKind kind) const;
  size_t item_count() const { return live.items.size() + movies.items.size() + series.items.size(); }

  bool operator==(const Catalog&) const = default;
};

struct XtreamSource {
  std::string server;
  std::string username;
  std::string password;
  bool operator==(const XtreamSource&) const = default;
};

struct M3uUrlSource {
  std::string url;
  bool operator==(const M3uUrlSource&) const = default;
};

struct M3uFileSource {
  std::string path;
  bool operator==(const M3uFileSource&) const = default;
};

// Where a playlist comes from.
using Source = std::variant<XtreamSource, M3uUrlSource, M3uFileSource>;

// The subscription as an Xtream Codes server reports it at login.
struct Account {
  std::string status;
  std::optional<int64_t> expires;  // Unix seconds
  std::string max_connections;
  std::string active_connections;
  bool operator==(const Account&) const = default;
};

struct Playlist {
  uint64_t id = 0;
  std::string name;
  Source source;
  int64_t added_at = 0;
  std::optional<Account> account;
  bool operator==(const Playlist&) const = default;
};

// One favourite or history entry.
struct Saved {
  uint64_t playlist = 0;
  Item item;
  int64_t at = 0;
  std::string subtitle;
  bool operator==(const Saved&) const = default;
};

// The pairing identity the vendor's service gave this computer.
struct Device {
  std::string code;
  std::string pin;
  bool operator==(const Device&) const = default;
};

enum class PlayerChoice : uint8_t { Auto = 0, Builtin = 1, Vlc = 2, Mpv = 3, Custom = 4, System = 5 };

std::string_view player_choice_name(PlayerChoice choice);

struct Settings {
  static constexpr double kMinVolume = 0.0;
  static constexpr double kMaxVolume = 150.0;
  static constexpr double kMinSubScale = 0.5;
  static constexpr double kMaxSubScale = 2.5;

  PlayerChoice player = PlayerChoice::Auto;
  std::string custom_player;
  bool auto_refresh = true;
  double volume = 100.0;
  std::string sub_lang;
  bool subs_off = false;
  std::string audio_lang;
  double sub_scale = 1.0;
  bool live_ts_only = false;

  bool operator==(const Settings&) const = default;
};

// The library: everything remembered between runs.
struct Store {
  static constexpr size_t kMaxRecent = 60;

  std::vector<Playlist> playlists;
  std::optional<uint64_t> active;
  std::vector<Saved> favorites;  // newest first
  std::vector<Saved> recent;     // newest first
  Settings settings;
  uint64_t next_id = 0;
  std::string device_secret;
  std::optional<Device> device;
  int64_t remote_applied_at = 0;

  const Playlist* find_playlist(uint64_t id) const;
  Playlist* find_playlist(uint64_t id);
  const Playlist* active_playlist() const;

  bool operator==(const Store&) const = default;
};

}  // namespace kerno

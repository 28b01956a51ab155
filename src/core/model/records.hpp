#pragma once
// The records of a catalogue and of the library.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/memory.hpp"

namespace kerno {

enum class ItemKind : uint8_t { Live = 0, Movie = 1, Series = 2 };

std::string_view item_kind_name(ItemKind kind);

// The parts of an item, as owned texts or as views into someone else's.
template <class Text>
struct ItemParts {
  Text key;  // "live:{id}", "movie:{id}", "series:{id}", "episode:{id}", or an M3U stream address
  ItemKind kind = ItemKind::Live;
  Text name;
  Text logo;
  Text group;
  Text url;
  std::optional<uint64_t> stream_id;
  std::optional<uint64_t> series_id;
  Text rating;
  Text year;
  Text plot;
  uint32_t number = 0;
  // Lower-case form of `name` for searching; computed from `name` when absent.
  std::optional<Text> search_name;

  bool operator==(const ItemParts&) const = default;
};

// Plain values: how code outside a catalogue builder (tests, episodes, the
// library file, the App) makes an item with `make_item`.
using ItemFields = ItemParts<std::string>;
// Views, for catalogue builders (`TextBlocks::add`).
using ItemViews = ItemParts<std::string_view>;

// One channel, movie or series. Read-only: made by `make_item` or by a
// catalogue builder. Its texts lie back to back in one place: in the blocks of
// its catalogue (a catalogue's own items borrow them) or in one allocation of
// its own. A copy always owns its text, so it is safe to keep after its
// catalogue is gone; catalogue code uses references and indices, not copies.
class Item {
 public:
  Item() noexcept = default;
  Item(const Item& other);
  Item(Item&& other) noexcept;
  Item& operator=(const Item& other);
  Item& operator=(Item&& other) noexcept;
  ~Item();

  std::string_view key() const { return part(kKey); }
  ItemKind kind() const { return kind_; }
  std::string_view name() const { return part(kName); }
  std::string_view logo() const { return part(kLogo); }
  std::string_view group() const { return part(kGroup); }
  std::string_view url() const { return flags_ & kUrlIsKey ? part(kKey) : part(kUrl); }
  std::optional<uint64_t> stream_id() const {
    return flags_ & kHasStream ? std::optional<uint64_t>(stream_id_) : std::nullopt;
  }
  std::optional<uint64_t> series_id() const {
    return flags_ & kHasSeries ? std::optional<uint64_t>(series_id_) : std::nullopt;
  }
  std::string_view rating() const { return part(kRating); }
  std::string_view year() const { return part(kYear); }
  std::string_view plot() const { return part(kPlot); }
  uint32_t number() const { return number_; }
  // Lower-case form of `name` for searching; never written or read.
  std::string_view search_name() const { return part(kSearch); }

  bool operator==(const Item& other) const;

 private:
  friend Item item_from_views(const ItemViews& views);
  friend class TextBlocks;

  enum Part : uint8_t { kKey, kName, kLogo, kGroup, kUrl, kRating, kYear, kPlot, kSearch, kParts };
  // kUrlIsKey: the address is the key itself (an M3U item), kept once.
  enum Flag : uint8_t { kHasStream = 1, kHasSeries = 2, kOwnsText = 4, kUrlIsKey = 8 };

  std::string_view part(Part which) const {
    uint32_t begin = which == kKey ? 0 : ends_[which - 1];
    return {text_ + begin, ends_[which] - begin};
  }
  size_t text_size() const { return ends_[kParts - 1]; }
  // Whether `views` keep their address once, as the key; the size of the
  // text they make (the search name in `search`), and filling an item from
  // them with its text written at `text`.
  static bool url_is_key(const ItemViews& views);
  static size_t text_size(const ItemViews& views, std::string_view search, bool shared_url);
  static Item fill(const ItemViews& views, std::string_view search, char* text, bool shared_url);
  void release();

  const char* text_ = nullptr;
  uint32_t ends_[kParts] = {};
  uint32_t number_ = 0;
  uint64_t stream_id_ = 0;
  uint64_t series_id_ = 0;
  ItemKind kind_ = ItemKind::Live;
  uint8_t flags_ = 0;
};

// The large blocks that hold the text of a catalogue's items. A builder fills
// one per thread; the sections keep them (`Section::text`) for as long as
// their items live. Never written again once the catalogue is shared.
class TextBlocks {
 public:
  TextBlocks() = default;
  TextBlocks(const TextBlocks&) = delete;
  TextBlocks& operator=(const TextBlocks&) = delete;
  TextBlocks(TextBlocks&& other) noexcept;
  TextBlocks& operator=(TextBlocks&& other) noexcept;
  ~TextBlocks();

  // An item whose text is written into these blocks; it borrows them.
  Item add(const ItemViews& views);
  // Makes room for about `bytes` more text in one block, for a builder that
  // knows roughly how much it will add: a large one then fills large pages
  // from its first item.
  void reserve(size_t bytes);

  // Keeps `buffer`, the input a reader is going through, to write items'
  // text into from its front: the reader's input becomes the catalogue's
  // text without a second buffer of that size.
  void adopt(platform::InputBuffer buffer);
  // The same for an input held in a string (an answer's body).
  void adopt(std::string buffer);
  // The input kept by `adopt` (its bytes as they are now).
  std::string_view input() const;
  // Writes items' text into [begin, end) from its front instead: a part of
  // an input that another TextBlocks keeps (a section keeps both).
  void write_into(char* begin, char* end);
  // How many bytes of that room the text has taken.
  size_t room_taken() const { return room_used_; }
  // An item whose text goes into that room when it ends before `limit`, the
  // first byte there that the reader still needs; none when it does not fit
  // (the caller then uses `add`).
  std::optional<Item> add_in_place(const ItemViews& views, const char* limit);
  // Gives back the room's memory past the text written into it: all of it,
  // or (`discard_before`) the large pages between that text and `limit`,
  // which the reader has gone past and the text has not reached.
  void release_unused();
  void discard_before(const char* limit);

 private:
  struct Block {
    char* data = nullptr;
    size_t capacity = 0;
    size_t used = 0;
    bool large = false;
  };
  char* room(size_t bytes);
  void add_block(size_t capacity);
  void release();

  std::vector<Block> blocks_;
  // The input kept, and the room in it that text is written into.
  platform::InputBuffer adopted_;
  std::unique_ptr<std::string> adopted_string_;  // its bytes never move
  char* room_ = nullptr;
  size_t room_size_ = 0;
  size_t room_used_ = 0;
};

using SharedText = std::shared_ptr<const TextBlocks>;

Item make_item(const ItemFields& fields);
// An item that owns its text, made from views (which it copies).
Item item_from_views(const ItemViews& views);
ItemViews item_views(const ItemFields& fields);  // views into `fields`
ItemFields item_fields(const Item& item);

// One content kind of a catalogue: its items and their categories.
struct Section {
  std::vector<Item> items;
  std::vector<std::string> groups;  // display order
  std::vector<uint64_t> counts;     // items per entry of `groups`
  // The blocks the items' text lives in; keep them with `items`.
  std::vector<SharedText> text;

  // Compares content: where the text lives does not matter.
  bool operator==(const Section& other) const {
    return items == other.items && groups == other.groups && counts == other.counts;
  }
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
// A count of changes kept beside a record: it is not saved and takes no part
// in comparing records, so a copy read back equals the one written.
struct ChangeCount {
  uint64_t value = 0;
  void bump() { ++value; }
  bool operator==(const ChangeCount&) const { return true; }
};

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
  // Bumped by the bookkeeping that adds or removes favourites, so lists made
  // from them know when to be made again.
  ChangeCount favorites_changes;

  const Playlist* find_playlist(uint64_t id) const;
  Playlist* find_playlist(uint64_t id);
  const Playlist* active_playlist() const;

  bool operator==(const Store&) const = default;
};

}  // namespace kerno

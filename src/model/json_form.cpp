/*
 * Converts the app's records (catalogue, sections, items, playlists, sources, accounts, saved
 * entries, device, settings and the whole store) to JSON and back. Writing nests write_* calls on
 * one JsonWriter; catalog_to_json reserves its buffer from a size estimate and writes compactly,
 * while store_to_json writes the pretty style. Reading works on an already parsed document: each
 * record has a field table (field count, required masks, a name-to-index function and a read
 * function) that read_record drives. A section's items are read on several threads, each range
 * keeping its text in its own blocks, which join the section's text under a lock. Enumerations and
 * sources accept two shapes each.
 */
#include "model/json_form.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/memory.hpp"
#include "util/parallel.hpp"

namespace kerno {
namespace {

// Every text member of every record goes through here, so the key is always written directly
// before its value.
void text_member(JsonWriter& w, std::string_view name, std::string_view value) {
  w.key(name);
  w.string(value);
}

// The key is written either way, so an absent value shows as null rather than as a missing member.
void optional_u64_member(JsonWriter& w, std::string_view name, const std::optional<uint64_t>& value) {
  w.key(name);
  if (value) {
    w.u64(*value);
  } else {
    w.null();
  }
}

// Reserves room for every element before reading; json_fail does not return (callers end on it
// without a return), so one bad element aborts the whole list.
template <class T, class ReadOne>
std::vector<T> read_list(JsonValue value, ReadOne read_one) {
  auto elements = read_array(value);
  std::vector<T> list;
  list.reserve(elements.size());
  for (JsonValue element : elements) list.push_back(read_one(element));
  return list;
}

std::vector<std::string> read_text_list(JsonValue value) {
  return read_list<std::string>(value, [](JsonValue element) { return read_text(element); });
}

std::vector<uint64_t> read_u64_list(JsonValue value) {
  return read_list<uint64_t>(value, [](JsonValue element) { return read_u64(element); });
}

std::optional<uint64_t> read_optional_u64(JsonValue value) {
  return read_optional<uint64_t>(value, [](JsonValue v) { return read_u64(v); });
}

// An enumeration written as its variant name, or as an object whose single
// member is the name with a null value.
std::string_view read_variant_name(JsonValue value) {
  // The string form is returned as a view into the parsed document, so the name is valid only
  // while that document lives; {"Movie":null} gives "Movie", {"Movie":1} fails and {} fails.
  if (value.is_string()) return read_text_view(value);
  if (value.is_object()) {
    simdjson::dom::object object(value);
    if (object.size() != 1) json_fail("expected one variant");
    auto member = *object.begin();
    if (!member.value.is_null()) json_fail("variant with a value");
    return member.key;
  }
  json_fail("expected a variant name");
}

// Field numbers must match item_field_from_name, the member order of write_item and
// ItemStreamFields in the streaming catalogue reader; bit i of kObjectRequired stands for field i,
// so key, kind and name must be present in object form. Texts are read as views into the document,
// not copied.
struct ItemFieldTable {
  static constexpr int kCount = 12;
  static constexpr int kArrayRequired = 3;
  static constexpr uint32_t kObjectRequired = 0b111;
  static int field(std::string_view name) { return item_field_from_name(name); }
  static void read(ItemViews& item, int field, JsonValue value) {
    switch (field) {
      case 0: item.key = read_text_view(value); break;
      case 1: item.kind = deserialize_item_kind(value); break;
      case 2: item.name = read_text_view(value); break;
      case 3: item.logo = read_text_view(value); break;
      case 4: item.group = read_text_view(value); break;
      case 5: item.url = read_text_view(value); break;
      case 6: item.stream_id = read_optional_u64(value); break;
      case 7: item.series_id = read_optional_u64(value); break;
      case 8: item.rating = read_text_view(value); break;
      case 9: item.year = read_text_view(value); break;
      case 10: item.plot = read_text_view(value); break;
      case 11: item.number = read_u32(value); break;
    }
  }
};

struct SectionFields {
  static constexpr int kCount = 3;
  static constexpr int kArrayRequired = 3;
  static constexpr uint32_t kObjectRequired = 0b111;
  static int field(std::string_view name) {
    if (name == "items") return 0;
    if (name == "groups") return 1;
    if (name == "counts") return 2;
    return -1;
  }
  static void read(Section& section, int field, JsonValue value) {
    switch (field) {
      // The items' text is kept in blocks added to section.text, which the section holds alongside
      // the items.
      case 0: section.items = read_item_list(value, section.text); break;
      case 1: section.groups = read_text_list(value); break;
      case 2: section.counts = read_u64_list(value); break;
    }
  }
};

struct CatalogFields {
  static constexpr int kCount = 4;
  static constexpr int kArrayRequired = 3;
  static constexpr uint32_t kObjectRequired = 0b111;
  static int field(std::string_view name) {
    if (name == "live") return 0;
    if (name == "movies") return 1;
    if (name == "series") return 2;
    if (name == "fetched_at") return 3;
    return -1;
  }
  static void read(Catalog& catalog, int field, JsonValue value) {
    switch (field) {
      // Each of the three sections is replaced whole by the one read.
      case 0: catalog.live = deserialize_section(value); break;
      case 1: catalog.movies = deserialize_section(value); break;
      case 2: catalog.series = deserialize_section(value); break;
      case 3: catalog.fetched_at = read_i64(value); break;
    }
  }
};

struct AccountFields {
  static constexpr int kCount = 4;
  static constexpr int kArrayRequired = 4;
  static constexpr uint32_t kObjectRequired = 0b1101;  // expires may be left out
  static int field(std::string_view name) {
    if (name == "status") return 0;
    if (name == "expires") return 1;
    if (name == "max_connections") return 2;
    if (name == "active_connections") return 3;
    return -1;
  }
  static void read(Account& account, int field, JsonValue value) {
    switch (field) {
      case 0: account.status = read_text(value); break;
      // Matches write_account, which writes null when there is no expiry.
      case 1: account.expires = read_optional<int64_t>(value, [](JsonValue v) { return read_i64(v); }); break;
      case 2: account.max_connections = read_text(value); break;
      case 3: account.active_connections = read_text(value); break;
    }
  }
};

// Only id, name and source are required (bits 0 to 2); added_at and account may be left out of the
// object form.
struct PlaylistFields {
  static constexpr int kCount = 5;
  static constexpr int kArrayRequired = 3;
  static constexpr uint32_t kObjectRequired = 0b111;
  static int field(std::string_view name) {
    if (name == "id") return 0;
    if (name == "name") return 1;
    if (name == "source") return 2;
    if (name == "added_at") return 3;
    if (name == "account") return 4;
    return -1;
  }
  static void read(Playlist& playlist, int field, JsonValue value) {
    switch (field) {
      case 0: playlist.id = read_u64(value); break;
      case 1: playlist.name = read_text(value); break;
      case 2: playlist.source = deserialize_source(value); break;
      case 3: playlist.added_at = read_i64(value); break;
      case 4: playlist.account = read_optional_account(value); break;
    }
  }
};

// Playlist, item and at are required; subtitle may be left out.
struct SavedFields {
  static constexpr int kCount = 4;
  static constexpr int kArrayRequired = 3;
  static constexpr uint32_t kObjectRequired = 0b111;
  static int field(std::string_view name) {
    if (name == "playlist") return 0;
    if (name == "item") return 1;
    if (name == "at") return 2;
    if (name == "subtitle") return 3;
    return -1;
  }
  static void read(Saved& saved, int field, JsonValue value) {
    switch (field) {
      case 0: saved.playlist = read_u64(value); break;
      case 1: saved.item = deserialize_item(value); break;
      case 2: saved.at = read_i64(value); break;
      case 3: saved.subtitle = read_text(value); break;
    }
  }
};

struct DeviceFields {
  static constexpr int kCount = 2;
  static constexpr int kArrayRequired = 2;
  static constexpr uint32_t kObjectRequired = 0b11;
  static int field(std::string_view name) {
    if (name == "code") return 0;
    if (name == "pin") return 1;
    return -1;
  }
  static void read(Device& device, int field, JsonValue value) {
    if (field == 0) device.code = read_text(value);
    if (field == 1) device.pin = read_text(value);
  }
};

// A stored number kept within the range the player accepts; a value that is
// not finite falls back to the default.
double within(double value, double low, double high, double fallback) {
  // NaN or an infinity gives the fallback; any finite value is clamped, so within(250, 0, 150,
  // 100) gives 150 and within(NaN, 0, 150, 100) gives 100.
  if (!std::isfinite(value)) return fallback;
  return std::clamp(value, low, high);
}

// No member is required, so an empty object is accepted and each setting keeps the value the
// Settings record starts with. A name's position in kNames is its field number and must match the
// cases in read.
struct SettingsFields {
  static constexpr int kCount = 9;
  static constexpr int kArrayRequired = 0;
  static constexpr uint32_t kObjectRequired = 0;
  static int field(std::string_view name) {
    static constexpr std::string_view kNames[] = {"player",     "custom_player", "auto_refresh",
                                                  "volume",     "sub_lang",      "subs_off",
                                                  "audio_lang", "sub_scale",     "live_ts_only"};
    for (int i = 0; i < kCount; ++i) {
      if (kNames[i] == name) return i;
    }
    return -1;
  }
  static void read(Settings& settings, int field, JsonValue value) {
    switch (field) {
      case 0: settings.player = deserialize_player_choice(value); break;
      case 1: settings.custom_player = read_text(value); break;
      case 2: settings.auto_refresh = read_bool(value); break;
      case 3:
        // An out-of-range volume is pulled into range instead of failing the read; a non-finite
        // one becomes 100.
        settings.volume = within(read_number(value), Settings::kMinVolume, Settings::kMaxVolume, 100.0);
        break;
      case 4: settings.sub_lang = read_text(value); break;
      case 5: settings.subs_off = read_bool(value); break;
      case 6: settings.audio_lang = read_text(value); break;
      case 7:
        // Subtitle scale follows the same rule, with 1.0 when the stored number is not finite.
        settings.sub_scale = within(read_number(value), Settings::kMinSubScale, Settings::kMaxSubScale, 1.0);
        break;
      case 8: settings.live_ts_only = read_bool(value); break;
    }
  }
};

// As with settings, nothing is required: each member that is present replaces the store's value,
// the rest stay as they were.
struct StoreFields {
  static constexpr int kCount = 9;
  static constexpr int kArrayRequired = 0;
  static constexpr uint32_t kObjectRequired = 0;
  static int field(std::string_view name) {
    static constexpr std::string_view kNames[] = {"playlists", "active",        "favorites",
                                                  "recent",    "settings",      "next_id",
                                                  "device_secret", "device",    "remote_applied_at"};
    for (int i = 0; i < kCount; ++i) {
      if (kNames[i] == name) return i;
    }
    return -1;
  }
  static void read(Store& store, int field, JsonValue value) {
    switch (field) {
      case 0: store.playlists = read_playlist_list(value); break;
      case 1: store.active = read_optional_u64(value); break;
      case 2: store.favorites = read_saved_list(value); break;
      case 3: store.recent = read_saved_list(value); break;
      case 4: store.settings = deserialize_settings(value); break;
      case 5: store.next_id = read_u64(value); break;
      case 6: store.device_secret = read_text(value); break;
      case 7: store.device = read_optional_device(value); break;
      case 8: store.remote_applied_at = read_i64(value); break;
    }
  }
};

// The order must match the Source variant's alternatives: write_source picks the name by
// source.index(), and make_source turns 0, 1 and 2 into Xtream, M3U link and M3U file.
constexpr std::string_view kSourceTypes[] = {"Xtream", "M3uUrl", "M3uFile"};

// An unknown type name fails the whole read instead of being skipped.
int source_variant_from_name(std::string_view name) {
  for (int i = 0; i < 3; ++i) {
    if (kSourceTypes[i] == name) return i;
  }
  json_fail("unknown source type");
}

// Xtream needs server, username and password; each M3U form has a single field.
int source_field_count(int variant) { return variant == 0 ? 3 : 1; }

// Names that belong to another variant, or to none, give -1 and deserialize_source passes over
// them.
int source_field_from_name(int variant, std::string_view name) {
  if (variant == 0) return xtream_field_from_name(name);
  if (variant == 1) return name == "url" ? 0 : -1;
  return name == "path" ? 0 : -1;
}

// The texts are moved out of the caller's array, which holds moved-from strings afterwards.
Source make_source(int variant, std::string* fields) {
  if (variant == 0) return XtreamSource{std::move(fields[0]), std::move(fields[1]), std::move(fields[2])};
  if (variant == 1) return M3uUrlSource{std::move(fields[0])};
  return M3uFileSource{std::move(fields[0])};
}

}  // namespace

// ---- writing ----

void write_item_kind_field(JsonWriter& w, ItemKind kind) {
  // Written as the plain name; readers take both this and the one-member object form.
  w.key("kind");
  w.string(item_kind_name(kind));
}

// Every member is written, with null for missing ids. A key renamed here must also change in
// item_field_from_name and in the streaming reader's raw_field, which compares key bytes including
// the closing quote.
void write_item(JsonWriter& w, const Item& item) {
  w.begin_object();
  text_member(w, "key", item.key());
  write_item_kind_field(w, item.kind());
  text_member(w, "name", item.name());
  text_member(w, "logo", item.logo());
  text_member(w, "group", item.group());
  text_member(w, "url", item.url());
  optional_u64_member(w, "stream_id", item.stream_id());
  optional_u64_member(w, "series_id", item.series_id());
  text_member(w, "rating", item.rating());
  text_member(w, "year", item.year());
  text_member(w, "plot", item.plot());
  w.key("number");
  w.u64(item.number());
  w.end_object();
}

void write_item_compact(std::string& out, const Item& item) {
  JsonWriter w(out, JsonStyle::Compact);
  write_item(w, item);
}

void write_section(JsonWriter& w, const Section& section) {
  w.begin_object();
  w.key("items");
  w.begin_array();
  for (const auto& item : section.items) write_item(w, item);
  w.end_array();
  w.key("groups");
  w.begin_array();
  for (const auto& group : section.groups) w.string(group);
  w.end_array();
  w.key("counts");
  w.begin_array();
  for (uint64_t count : section.counts) w.u64(count);
  w.end_array();
  w.end_object();
}

void write_catalog(JsonWriter& w, const Catalog& catalog) {
  w.begin_object();
  w.key("live");
  write_section(w, catalog.live);
  w.key("movies");
  write_section(w, catalog.movies);
  w.key("series");
  write_section(w, catalog.series);
  w.key("fetched_at");
  w.i64(catalog.fetched_at);
  w.end_object();
}

// The type is written first, though deserialize_source finds it in a separate pass and does not
// depend on its position.
void write_source(JsonWriter& w, const Source& source) {
  w.begin_object();
  w.key("type");
  w.string(kSourceTypes[source.index()]);
  if (const auto* xtream = std::get_if<XtreamSource>(&source)) {
    text_member(w, "server", xtream->server);
    text_member(w, "username", xtream->username);
    text_member(w, "password", xtream->password);
  } else if (const auto* link = std::get_if<M3uUrlSource>(&source)) {
    text_member(w, "url", link->url);
  } else if (const auto* file = std::get_if<M3uFileSource>(&source)) {
    text_member(w, "path", file->path);
  }
  w.end_object();
}

// Expiry is written as null when absent, matching AccountFields, where it is the only optional
// member.
void write_account(JsonWriter& w, const Account& account) {
  w.begin_object();
  text_member(w, "status", account.status);
  w.key("expires");
  if (account.expires) {
    w.i64(*account.expires);
  } else {
    w.null();
  }
  text_member(w, "max_connections", account.max_connections);
  text_member(w, "active_connections", account.active_connections);
  w.end_object();
}

void write_playlist(JsonWriter& w, const Playlist& playlist) {
  w.begin_object();
  w.key("id");
  w.u64(playlist.id);
  text_member(w, "name", playlist.name);
  w.key("source");
  write_source(w, playlist.source);
  w.key("added_at");
  w.i64(playlist.added_at);
  w.key("account");
  if (playlist.account) {
    write_account(w, *playlist.account);
  } else {
    w.null();
  }
  w.end_object();
}

void write_saved(JsonWriter& w, const Saved& saved) {
  w.begin_object();
  w.key("playlist");
  w.u64(saved.playlist);
  w.key("item");
  write_item(w, saved.item);
  w.key("at");
  w.i64(saved.at);
  text_member(w, "subtitle", saved.subtitle);
  w.end_object();
}

void write_device(JsonWriter& w, const Device& device) {
  w.begin_object();
  text_member(w, "code", device.code);
  text_member(w, "pin", device.pin);
  w.end_object();
}

// Volume and subtitle scale are written as they are; reading clamps them again, so a value outside
// the range never survives a round trip.
void write_settings(JsonWriter& w, const Settings& settings) {
  w.begin_object();
  w.key("player");
  w.string(player_choice_name(settings.player));
  text_member(w, "custom_player", settings.custom_player);
  w.key("auto_refresh");
  w.boolean(settings.auto_refresh);
  w.key("volume");
  w.f64(settings.volume);
  text_member(w, "sub_lang", settings.sub_lang);
  w.key("subs_off");
  w.boolean(settings.subs_off);
  text_member(w, "audio_lang", settings.audio_lang);
  w.key("sub_scale");
  w.f64(settings.sub_scale);
  w.key("live_ts_only");
  w.boolean(settings.live_ts_only);
  w.end_object();
}

void write_store(JsonWriter& w, const Store& store) {
  w.begin_object();
  w.key("playlists");
  w.begin_array();
  for (const auto& playlist : store.playlists) write_playlist(w, playlist);
  w.end_array();
  optional_u64_member(w, "active", store.active);
  w.key("favorites");
  w.begin_array();
  for (const auto& saved : store.favorites) write_saved(w, saved);
  w.end_array();
  w.key("recent");
  w.begin_array();
  for (const auto& saved : store.recent) write_saved(w, saved);
  w.end_array();
  w.key("settings");
  write_settings(w, store.settings);
  w.key("next_id");
  w.u64(store.next_id);
  text_member(w, "device_secret", store.device_secret);
  w.key("device");
  // The device member is always present, as null when there is none.
  if (store.device) {
    write_device(w, *store.device);
  } else {
    w.null();
  }
  w.key("remote_applied_at");
  w.i64(store.remote_applied_at);
  w.end_object();
}

namespace {

// An upper bound of the compact form's size unless texts need many escapes:
// one buffer, written once, instead of growing copies of tens of megabytes.
size_t estimated_compact_size(const Catalog& catalog) {
  // 256 bytes cover the catalogue's frame and 64 each section's; 200 per item cover its keys,
  // quotes, commas and numbers, plus its texts' lengths; 8 per group cover quotes and comma; 21
  // per count cover a 20-digit u64 and a comma. An item with a 10-byte key, a 20-byte name and no
  // other text adds 230. Texts full of escapes can exceed it, and then the string just grows.
  size_t size = 256;
  for (const Section* section : {&catalog.live, &catalog.movies, &catalog.series}) {
    size += 64;
    for (const auto& item : section->items) {
      size += 200 + item.key().size() + item.name().size() + item.logo().size() + item.group().size() + item.url().size() +
              item.rating().size() + item.year().size() + item.plot().size();
    }
    for (const auto& group : section->groups) size += group.size() + 8;
    size += section->counts.size() * 21;
  }
  return size;
}

}  // namespace

std::string catalog_to_json(const Catalog& catalog) {
  std::string out;
  // One reservation up front avoids repeated reallocation and copying while a large catalogue is
  // written.
  out.reserve(estimated_compact_size(catalog));
  JsonWriter w(out, JsonStyle::Compact);
  write_catalog(w, catalog);
  return out;
}

std::string store_to_json(const Store& store) {
  std::string out;
  JsonWriter w(out, JsonStyle::Pretty);
  write_store(w, store);
  return out;
}

// ---- reading ----

ItemKind deserialize_item_kind(JsonValue value) {
  // Accepts the same shapes as read_item_kind in the streaming catalogue reader.
  std::string_view name = read_variant_name(value);
  if (name == "Live") return ItemKind::Live;
  if (name == "Movie") return ItemKind::Movie;
  if (name == "Series") return ItemKind::Series;
  json_fail("unknown item kind");
}

int item_field_from_name(std::string_view name) {
  // Switching on length first limits each lookup to at most five comparisons; any unknown name
  // gives -1.
  switch (name.size()) {
    case 3:
      if (name == "key") return 0;
      if (name == "url") return 5;
      break;
    case 4:
      if (name == "kind") return 1;
      if (name == "name") return 2;
      if (name == "logo") return 3;
      if (name == "year") return 9;
      if (name == "plot") return 10;
      break;
    case 5:
      if (name == "group") return 4;
      break;
    case 6:
      if (name == "rating") return 8;
      if (name == "number") return 11;
      break;
    case 9:
      if (name == "stream_id") return 6;
      if (name == "series_id") return 7;
      break;
  }
  return -1;
}

// Reads one item on its own, as saved entries need, instead of into shared text blocks as
// read_item_list does.
Item deserialize_item(JsonValue value) { return item_from_views(read_record<ItemViews, ItemFieldTable>(value)); }

std::vector<Item> read_item_list(JsonValue value, std::vector<SharedText>& text) {
  auto elements = read_array(value);
  constexpr size_t kItemsPerThread = 8192;
  // The element handles are copied out so each range can reach its elements by index.
  std::vector<JsonValue> values(elements.begin(), elements.end());
  // Every slot exists before the threads start, so each range writes only its own slots and the
  // vector never reallocates under them.
  std::vector<Item> items(values.size());
  platform::advise_large_pages(items.data(), items.size() * sizeof(Item));
  // A large section is read on a few threads: the parsed document is not
  // changed by reading, and each range fills its own slots and text blocks.
  std::mutex text_lock;
  // Each range adds into its own TextBlocks with no lock; only appending the finished block to
  // text is serialized. Blocks land in finishing order, not range order, which does not matter
  // since each item was made from its own block.
  for_each_range(values.size(), kItemsPerThread, [&](size_t begin, size_t end) {
    auto blocks = std::make_shared<TextBlocks>();
    for (size_t i = begin; i < end; ++i) items[i] = blocks->add(read_record<ItemViews, ItemFieldTable>(values[i]));
    std::lock_guard hold(text_lock);
    text.push_back(std::move(blocks));
  });
  return items;
}

Section deserialize_section(JsonValue value) { return read_record<Section, SectionFields>(value); }

Catalog deserialize_catalog(JsonValue value) { return read_record<Catalog, CatalogFields>(value); }

int xtream_field_from_name(std::string_view name) {
  if (name == "server") return 0;
  if (name == "username") return 1;
  if (name == "password") return 2;
  return -1;
}

// The object form takes two passes so that type may appear anywhere; unknown members are ignored,
// a repeated field fails, and all fields of the variant are required. Xtream with only server and
// password gives seen 0b101 against (1 << 3) - 1 = 0b111, so "missing source field".
Source deserialize_source(JsonValue value) {
  std::string fields[3];
  if (value.is_object()) {
    simdjson::dom::object object(value);
    int variant = -1;
    for (auto member : object) {
      if (member.key != "type") continue;
      if (variant >= 0) json_fail("source type given twice");
      variant = source_variant_from_name(read_text_view(member.value));
    }
    if (variant < 0) json_fail("source without type");
    uint32_t seen = 0;
    for (auto member : object) {
      if (member.key == "type") continue;
      int field = source_field_from_name(variant, member.key);
      if (field < 0) continue;
      if (seen & (1u << field)) json_fail("duplicate source field");
      seen |= 1u << field;
      fields[field] = read_text(member.value);
    }
    if (seen != (1u << source_field_count(variant)) - 1) json_fail("missing source field");
    return make_source(variant, fields);
  }
  // The array form is the type name followed by the fields in order: ["Xtream", server, username,
  // password] must have exactly four elements.
  if (value.is_array()) {
    simdjson::dom::array elements(value);
    auto it = elements.begin();
    if (it == elements.end()) json_fail("empty source array");
    int variant = source_variant_from_name(read_text_view(*it));
    int count = source_field_count(variant);
    if (elements.size() != static_cast<size_t>(count) + 1) json_fail("wrong source array length");
    int field = 0;
    for (++it; it != elements.end(); ++it) fields[field++] = read_text(*it);
    return make_source(variant, fields);
  }
  json_fail("expected a source");
}

Account deserialize_account(JsonValue value) { return read_record<Account, AccountFields>(value); }

std::optional<Account> read_optional_account(JsonValue value) {
  return read_optional<Account>(value, [](JsonValue v) { return deserialize_account(v); });
}

Playlist deserialize_playlist(JsonValue value) { return read_record<Playlist, PlaylistFields>(value); }

std::vector<Playlist> read_playlist_list(JsonValue value) {
  return read_list<Playlist>(value, [](JsonValue element) { return deserialize_playlist(element); });
}

Saved deserialize_saved(JsonValue value) { return read_record<Saved, SavedFields>(value); }

std::vector<Saved> read_saved_list(JsonValue value) {
  return read_list<Saved>(value, [](JsonValue element) { return deserialize_saved(element); });
}

Device deserialize_device(JsonValue value) { return read_record<Device, DeviceFields>(value); }

std::optional<Device> read_optional_device(JsonValue value) {
  return read_optional<Device>(value, [](JsonValue v) { return deserialize_device(v); });
}

PlayerChoice deserialize_player_choice(JsonValue value) {
  std::string_view name = read_variant_name(value);
  // Tries each value from 0 up to System by its written name, so PlayerChoice must run from 0 to
  // System without gaps for every choice to be found.
  for (int i = 0; i <= static_cast<int>(PlayerChoice::System); ++i) {
    auto choice = static_cast<PlayerChoice>(i);
    if (player_choice_name(choice) == name) return choice;
  }
  json_fail("unknown player choice");
}

Settings deserialize_settings(JsonValue value) { return read_record<Settings, SettingsFields>(value); }

// As no store member is required, an empty object gives a store with every member left at its
// starting value.
Store deserialize_store(JsonValue value) { return read_record<Store, StoreFields>(value); }

}  // namespace kerno

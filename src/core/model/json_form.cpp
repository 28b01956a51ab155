/*
 * Turns the model (catalogue items, sections and catalogues, playlists with their sources and
 * accounts, saved entries, settings and the whole store) into JSON through JsonWriter, and reads
 * it back strictly from a parsed simdjson tree. The writers put members in a fixed order: the
 * catalogue goes into one reserved buffer in compact style, and the store goes out in pretty
 * style. Each reader pairs a record type with a field table built on NamedFields, which lists the
 * member names, a count and a mask of required fields. Its read() fills one field by index as
 * read_record hands it over. Item lists are read in ranges on several threads, and any failure
 * goes through json_fail, which throws.
 */
#include "model/json_form.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "platform/memory.hpp"
#include "platform/parallel.hpp"
#include "text/utf8.hpp"

namespace kerno {
namespace {

// Writes a key and then its string value, so the caller must already be inside an object.
void text_member(JsonWriter& w, std::string_view name, std::string_view value) {
  w.key(name);
  w.string(value);
}

// The key is written even when the value is absent, as null, so every item has the same members.
void optional_u64_member(JsonWriter& w, std::string_view name, const std::optional<uint64_t>& value) {
  w.key(name);
  if (value) {
    w.u64(*value);
  } else {
    w.null();
  }
}

// Reserves room for every element up front, then reads each one in order with read_one; if any
// element fails, the exception leaves and no partial list is returned.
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
  // Accepts either form, for example "Movie" or {"Movie": null}. An object with zero or two
  // members fails, and so does one whose single value is not null.
  if (value.is_string()) return read_text_view(value);
  if (value.is_object()) {
    simdjson::dom::object object(value);
    if (object.size() != 1) json_fail("expected one variant");
    auto member = *object.begin();
    if (!member.value.is_null()) json_fail("variant with a value");
    return member.key;
  }
  // Reached for numbers, arrays, booleans and null; json_fail throws, so nothing is returned.
  json_fail("expected a variant name");
}

// An item field's value in the parsed tree, as read_item_field reads it.
struct TreeValue {
  // Adapts a tree value to the interface read_item_field expects; text() gives a view into the
  // parsed document, not an owned string.
  JsonValue value;
  std::string_view text() const { return read_text_view(value); }
  ItemKind kind() const { return deserialize_item_kind(value); }
  std::optional<uint64_t> optional_u64() const { return read_optional_u64(value); }
  uint32_t u32() const { return read_u32(value); }
};

struct ItemTreeFields : ItemFieldTable {
  // The table's field index is cast straight to ItemField, so kItemFieldNames must stay in the
  // same order as the enum.
  static void read(ItemViews& item, int field, JsonValue value) {
    read_item_field(item, static_cast<ItemField>(field), TreeValue{value});
  }
};

// All three members are required (mask 0b111).
struct SectionFields : NamedFields<kSectionFieldNames, 3, 0b111> {
  static void read(Section& section, int field, JsonValue value) {
    switch (static_cast<SectionField>(field)) {
      // The items' text is stored in new blocks appended to section.text, which keeps it alive for
      // as long as the section lives.
      case SectionField::Items: section.items = read_item_list(value, section.text); break;
      case SectionField::Groups:
        // Plain as the items' groups are (model/records.cpp), so each still finds its items.
        section.groups = read_text_list(value);
        for (std::string& group : section.groups) group = plain_text(group);
        break;
      case SectionField::Counts: section.counts = read_u64_list(value); break;
    }
  }
};

struct CatalogFields : NamedFields<kCatalogFieldNames, 3, 0b111> {
  static void read(Catalog& catalog, int field, JsonValue value) {
    auto which = static_cast<CatalogField>(field);
    // fetched_at is the only member that is not a section; the other three reach live, movies or
    // series through catalog_section.
    if (which == CatalogField::FetchedAt) {
      catalog.fetched_at = read_i64(value);
    } else {
      catalog_section(catalog, which) = deserialize_section(value);
    }
  }
};

// The position of each name here is the case number in AccountFields::read.
constexpr std::array<std::string_view, 4> kAccountFieldNames = {"status", "expires", "max_connections",
                                                                "active_connections"};
// An account may leave its expiry out.
struct AccountFields : NamedFields<kAccountFieldNames, 4, 0b1101> {
  static void read(Account& account, int field, JsonValue value) {
    switch (field) {
      case 0: account.status = read_text(value); break;
      // A null expires reads as an empty optional, matching write_account's null.
      case 1: account.expires = read_optional<int64_t>(value, [](JsonValue v) { return read_i64(v); }); break;
      case 2: account.max_connections = read_text(value); break;
      case 3: account.active_connections = read_text(value); break;
    }
  }
};

// There are five names but only the first three (id, name, source) are in the mask; added_at and
// account may be left out.
constexpr std::array<std::string_view, 5> kPlaylistFieldNames = {"id", "name", "source", "added_at", "account"};
struct PlaylistFields : NamedFields<kPlaylistFieldNames, 3, 0b111> {
  static void read(Playlist& playlist, int field, JsonValue value) {
    switch (field) {
      case 0: playlist.id = read_u64(value); break;
      case 1: playlist.name = read_text(value); break;
      case 2: playlist.source = deserialize_source(value); break;
      case 3: playlist.added_at = read_i64(value); break;
      // A null account reads as none, the way write_playlist writes an absent one.
      case 4: playlist.account = read_optional_account(value); break;
    }
  }
};

// subtitle is bit 3, outside mask 0b111, so a saved entry may omit it.
constexpr std::array<std::string_view, 4> kSavedFieldNames = {"playlist", "item", "at", "subtitle"};
struct SavedFields : NamedFields<kSavedFieldNames, 3, 0b111> {
  static void read(Saved& saved, int field, JsonValue value) {
    switch (field) {
      case 0: saved.playlist = read_u64(value); break;
      case 1: saved.item = deserialize_item(value); break;
      case 2: saved.at = read_i64(value); break;
      case 3: saved.subtitle = read_text(value); break;
    }
  }
};

constexpr std::array<std::string_view, 2> kDeviceFieldNames = {"code", "pin"};
struct DeviceFields : NamedFields<kDeviceFieldNames, 2, 0b11> {
  static void read(Device& device, int field, JsonValue value) {
    // Field indices other than 0 and 1 fall through both tests and change nothing.
    if (field == 0) device.code = read_text(value);
    if (field == 1) device.pin = read_text(value);
  }
};

// A stored number kept within the range the player accepts; a value that is
// not finite falls back to the default.
double within(double value, double low, double high, double fallback) {
  // NaN and infinities take the fallback, and finite values are clamped, so a volume above
  // kMaxVolume is stored as kMaxVolume.
  if (!std::isfinite(value)) return fallback;
  return std::clamp(value, low, high);
}

constexpr std::array<std::string_view, 9> kSettingsFieldNames = {
    "player",   "custom_player", "auto_refresh", "volume",      "sub_lang",
    "subs_off", "audio_lang",    "sub_scale",    "live_ts_only"};
// Count 0 and mask 0 mean no settings member is required.
struct SettingsFields : NamedFields<kSettingsFieldNames, 0, 0> {
  static void read(Settings& settings, int field, JsonValue value) {
    switch (field) {
      case 0: settings.player = deserialize_player_choice(value); break;
      case 1: settings.custom_player = read_text(value); break;
      case 2: settings.auto_refresh = read_bool(value); break;
      case 3:
        // A non-finite volume becomes 100.0, and one outside the range is clamped to its nearer
        // end.
        settings.volume = within(read_number(value), Settings::kMinVolume, Settings::kMaxVolume, 100.0);
        break;
      case 4: settings.sub_lang = read_text(value); break;
      case 5: settings.subs_off = read_bool(value); break;
      case 6: settings.audio_lang = read_text(value); break;
      case 7:
        // A non-finite subtitle scale becomes 1.0.
        settings.sub_scale = within(read_number(value), Settings::kMinSubScale, Settings::kMaxSubScale, 1.0);
        break;
      case 8: settings.live_ts_only = read_bool(value); break;
    }
  }
};

constexpr std::array<std::string_view, 9> kStoreFieldNames = {
    "playlists", "active",        "favorites", "recent",           "settings",
    "next_id",   "device_secret", "device",    "remote_applied_at"};
// No store member is required (count 0, mask 0).
struct StoreFields : NamedFields<kStoreFieldNames, 0, 0> {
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

// The order must match the Source variant's alternatives: write_source indexes this array by
// source.index(), and make_source builds the alternative from the same number.
constexpr std::string_view kSourceTypes[] = {"Xtream", "M3uUrl", "M3uFile"};

// Compares against each of the three names in turn; an unknown type fails instead of returning -1.
int source_variant_from_name(std::string_view name) {
  for (int i = 0; i < 3; ++i) {
    if (kSourceTypes[i] == name) return i;
  }
  json_fail("unknown source type");
}

// Xtream (0) carries server, username and password, and both M3u variants carry one field.
int source_field_count(int variant) { return variant == 0 ? 3 : 1; }

// Returns -1 for any name that does not belong to the variant, and deserialize_source skips those
// members.
int source_field_from_name(int variant, std::string_view name) {
  if (variant == 0) return xtream_field_from_name(name);
  if (variant == 1) return name == "url" ? 0 : -1;
  return name == "path" ? 0 : -1;
}

// Moves out of the caller's strings, which leaves them in a moved-from state.
Source make_source(int variant, std::string* fields) {
  if (variant == 0) return XtreamSource{std::move(fields[0]), std::move(fields[1]), std::move(fields[2])};
  if (variant == 1) return M3uUrlSource{std::move(fields[0])};
  return M3uFileSource{std::move(fields[0])};
}

}  // namespace

// Writes the bare name; read_variant_name also accepts the one-member object form.
void write_item_kind_field(JsonWriter& w, ItemKind kind) {
  w.key(field_name(ItemField::Kind));
  w.string(item_kind_name(kind));
}

// Members follow the ItemField order, which is the order the array form relies on.
void write_item(JsonWriter& w, const Item& item) {
  using enum ItemField;
  w.begin_object();
  text_member(w, field_name(Key), item.key());
  write_item_kind_field(w, item.kind());
  text_member(w, field_name(Name), item.name());
  text_member(w, field_name(Logo), item.logo());
  text_member(w, field_name(Group), item.group());
  text_member(w, field_name(Url), item.url());
  optional_u64_member(w, field_name(StreamId), item.stream_id());
  optional_u64_member(w, field_name(SeriesId), item.series_id());
  text_member(w, field_name(Rating), item.rating());
  text_member(w, field_name(Year), item.year());
  text_member(w, field_name(Plot), item.plot());
  w.key(field_name(Number));
  // The number is written as u64 but read back through TreeValue::u32.
  w.u64(item.number());
  w.end_object();
}

void write_section(JsonWriter& w, const Section& section) {
  w.begin_object();
  w.key(kSectionFieldNames[static_cast<size_t>(SectionField::Items)]);
  w.begin_array();
  for (const auto& item : section.items) write_item(w, item);
  w.end_array();
  w.key(kSectionFieldNames[static_cast<size_t>(SectionField::Groups)]);
  w.begin_array();
  for (const auto& group : section.groups) w.string(group);
  w.end_array();
  w.key(kSectionFieldNames[static_cast<size_t>(SectionField::Counts)]);
  w.begin_array();
  for (uint64_t count : section.counts) w.u64(count);
  w.end_array();
  w.end_object();
}

// Owner members come first when given, then live, movies and series, then fetched_at.
void write_catalog(JsonWriter& w, const Catalog& catalog, const CacheOwner* owner) {
  w.begin_object();
  if (owner) {
    w.key(kOwnerIdField);
    w.u64(owner->playlist_id);
    w.key(kOwnerSourceField);
    w.string(owner->source_digest);
  }
  for (auto field : {CatalogField::Live, CatalogField::Movies, CatalogField::Series}) {
    w.key(kCatalogFieldNames[static_cast<size_t>(field)]);
    write_section(w, catalog_section(catalog, field));
  }
  w.key(kCatalogFieldNames[static_cast<size_t>(CatalogField::FetchedAt)]);
  w.i64(catalog.fetched_at);
  w.end_object();
}

// Writes "type" as the variant's name, then only that variant's own fields, so exactly one of the
// three branches below runs.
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

void write_account(JsonWriter& w, const Account& account) {
  w.begin_object();
  text_member(w, "status", account.status);
  w.key("expires");
  // An absent expiry is written as null, which AccountFields reads back through read_optional.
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
  // An absent account is written as null rather than left out, so the key is always present.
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

// The player is written by name; volume and sub_scale go out as doubles unchanged, and clamping
// happens only on reading.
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

// Members are written in kStoreFieldNames order, and optional ones (active, device) are written as
// null when absent.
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
  // Starts from 256 bytes, adds 64 per section, and per item 200 plus the lengths of its texts.
  // Groups add 8 each and counts 21 each, which is 20 digits for the largest u64 plus a separator.
  // For example, one section holding one item with 100 bytes of text, two 5-byte groups and three
  // counts gives 256 + 64 + 300 + 26 + 63 = 709.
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

std::string catalog_to_json(const Catalog& catalog, const CacheOwner* owner) {
  std::string out;
  // An owner adds its two keys and id (allowed 64 bytes) plus the digest's length.
  out.reserve(estimated_compact_size(catalog) + (owner ? 64 + owner->source_digest.size() : 0));
  JsonWriter w(out, JsonStyle::Compact);
  write_catalog(w, catalog, owner);
  return out;
}

std::string store_to_json(const Store& store) {
  std::string out;
  // No reserve is made here, because the store is small next to a catalogue.
  JsonWriter w(out, JsonStyle::Pretty);
  write_store(w, store);
  return out;
}

// Any other field, FetchedAt included, yields the live section.
const Section& catalog_section(const Catalog& catalog, CatalogField field) {
  if (field == CatalogField::Movies) return catalog.movies;
  if (field == CatalogField::Series) return catalog.series;
  return catalog.live;
}

Section& catalog_section(Catalog& catalog, CatalogField field) {
  // The const_cast only removes the const added by as_const, since the catalogue passed in is not
  // const.
  return const_cast<Section&>(catalog_section(std::as_const(catalog), field));
}

std::optional<ItemKind> item_kind_from_name(std::string_view name) {
  // An unknown name gives nullopt, and deserialize_item_kind turns that into a failure.
  for (ItemKind kind : {ItemKind::Live, ItemKind::Movie, ItemKind::Series}) {
    if (item_kind_name(kind) == name) return kind;
  }
  return std::nullopt;
}

ItemKind deserialize_item_kind(JsonValue value) {
  if (auto kind = item_kind_from_name(read_variant_name(value))) return *kind;
  json_fail("unknown item kind");
}

// Reads the fields as views into the document, then item_from_views builds the Item from them.
Item deserialize_item(JsonValue value) { return item_from_views(read_record<ItemViews, ItemTreeFields>(value)); }

std::vector<Item> read_item_list(JsonValue value, std::vector<SharedText>& text) {
  auto elements = read_array(value);
  constexpr size_t kItemsPerThread = 8192;
  // Copies the element handles into a vector so that each range can index them directly.
  std::vector<JsonValue> values(elements.begin(), elements.end());
  // Sized before any thread starts, so each range writes only its own slots and nothing
  // reallocates.
  std::vector<Item> items(values.size());
  platform::advise_large_pages(items.data(), items.size() * sizeof(Item));
  // A large section is read on a few threads: the parsed document is not
  // changed by reading, and each range fills its own slots and text blocks.
  std::mutex text_lock;
  for_each_range(values.size(), kItemsPerThread, [&](size_t begin, size_t end) {
    // Each range has its own TextBlocks, so threads never share one while adding. The items keep
    // pointing into these blocks, which is why each block set must stay in `text`.
    auto blocks = std::make_shared<TextBlocks>();
    for (size_t i = begin; i < end; ++i) items[i] = blocks->add(read_record<ItemViews, ItemTreeFields>(values[i]));
    // The lock guards only the push into the shared vector, so the blocks in `text` follow the
    // order in which ranges finish, not range order.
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

// Takes either an object with "type" plus named fields, or an array of the type followed by the
// field values in order.
Source deserialize_source(JsonValue value) {
  std::string fields[3];
  if (value.is_object()) {
    simdjson::dom::object object(value);
    int variant = -1;
    // The first pass finds "type" wherever it sits among the members, because the field names
    // depend on the variant; a second "type" fails.
    for (auto member : object) {
      if (member.key != "type") continue;
      if (variant >= 0) json_fail("source type given twice");
      variant = source_variant_from_name(read_text_view(member.value));
    }
    if (variant < 0) json_fail("source without type");
    // One bit per field. For Xtream, server, username and password set bits 0, 1 and 2, and seen
    // must end as (1 << 3) - 1 = 0b111; for M3uUrl, url alone must give 1.
    uint32_t seen = 0;
    for (auto member : object) {
      if (member.key == "type") continue;
      int field = source_field_from_name(variant, member.key);
      // Members that are not fields of this variant are ignored rather than rejected.
      if (field < 0) continue;
      if (seen & (1u << field)) json_fail("duplicate source field");
      seen |= 1u << field;
      fields[field] = read_text(member.value);
    }
    if (seen != (1u << source_field_count(variant)) - 1) json_fail("missing source field");
    return make_source(variant, fields);
  }
  if (value.is_array()) {
    simdjson::dom::array elements(value);
    auto it = elements.begin();
    if (it == elements.end()) json_fail("empty source array");
    int variant = source_variant_from_name(read_text_view(*it));
    int count = source_field_count(variant);
    // For example, an M3uUrl array must hold exactly 2 elements, the name and the url. This check
    // also keeps the writes below within the three slots of `fields`.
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
  // Scans every PlayerChoice value from 0 up to System and compares it with the written name.
  for (int i = 0; i <= static_cast<int>(PlayerChoice::System); ++i) {
    auto choice = static_cast<PlayerChoice>(i);
    if (player_choice_name(choice) == name) return choice;
  }
  json_fail("unknown player choice");
}

Settings deserialize_settings(JsonValue value) { return read_record<Settings, SettingsFields>(value); }

Store deserialize_store(JsonValue value) { return read_record<Store, StoreFields>(value); }

}  // namespace kerno

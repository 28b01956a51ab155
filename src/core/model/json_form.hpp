#pragma once
// The compact form of the catalogue caches and the pretty form of the library file, with their strict reading.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "model/records.hpp"
#include "platform/memory.hpp"
#include "util/result.hpp"

namespace kerno {

// In the order the writer writes them and an array-form item holds them.
enum class ItemField : int { Key, Kind, Name, Logo, Group, Url, StreamId, SeriesId, Rating, Year, Plot, Number };
inline constexpr int kItemFieldCount = 12;
inline constexpr std::array<std::string_view, kItemFieldCount> kItemFieldNames = {
    "key", "kind", "name", "logo", "group", "url", "stream_id", "series_id", "rating", "year", "plot", "number"};
constexpr std::string_view field_name(ItemField field) { return kItemFieldNames[static_cast<size_t>(field)]; }
// How both catalogue readers look an item's fields up: an array-form item
// holds at least the first three, an object-form one has at least those.
using ItemFieldTable = NamedFields<kItemFieldNames, 3, 0b111>;

// The members of a section and of a catalogue, likewise in writing order.
enum class SectionField : int { Items, Groups, Counts };
inline constexpr std::array<std::string_view, 3> kSectionFieldNames = {"items", "groups", "counts"};
enum class CatalogField : int { Live, Movies, Series, FetchedAt };
inline constexpr std::array<std::string_view, 4> kCatalogFieldNames = {"live", "movies", "series", "fetched_at"};
// The playlist's id and a digest of its source (store/library.hpp makes it): a cache is read only for the
// playlist that wrote it.
struct CacheOwner {
  uint64_t playlist_id = 0;
  std::string source_digest;
  bool operator==(const CacheOwner&) const = default;
};
// `owner`: none for a cache of an earlier version, which names none.
struct CachedCatalog {
  Catalog catalog;
  std::optional<CacheOwner> owner;
};
// The cache file's members beside the catalogue's, written before them.
inline constexpr std::string_view kOwnerIdField = "playlist_id";
inline constexpr std::string_view kOwnerSourceField = "source_sha256";

const Section& catalog_section(const Catalog& catalog, CatalogField field);
Section& catalog_section(Catalog& catalog, CatalogField field);

std::optional<ItemKind> item_kind_from_name(std::string_view name);

// `value` offers text(), kind(), optional_u64() and u32(): both catalogue readers fill items through this table.
template <class Value>
void read_item_field(ItemViews& item, ItemField field, Value&& value) {
  switch (field) {
    case ItemField::Key: item.key = value.text(); break;
    case ItemField::Kind: item.kind = value.kind(); break;
    case ItemField::Name: item.name = value.text(); break;
    case ItemField::Logo: item.logo = value.text(); break;
    case ItemField::Group: item.group = value.text(); break;
    case ItemField::Url: item.url = value.text(); break;
    case ItemField::StreamId: item.stream_id = value.optional_u64(); break;
    case ItemField::SeriesId: item.series_id = value.optional_u64(); break;
    case ItemField::Rating: item.rating = value.text(); break;
    case ItemField::Year: item.year = value.text(); break;
    case ItemField::Plot: item.plot = value.text(); break;
    case ItemField::Number: item.number = value.u32(); break;
  }
}

void write_item_kind_field(JsonWriter& w, ItemKind kind);
void write_item(JsonWriter& w, const Item& item);
void write_section(JsonWriter& w, const Section& section);
// With an owner, its members come first.
void write_catalog(JsonWriter& w, const Catalog& catalog, const CacheOwner* owner = nullptr);
void write_source(JsonWriter& w, const Source& source);
void write_account(JsonWriter& w, const Account& account);
void write_playlist(JsonWriter& w, const Playlist& playlist);
void write_saved(JsonWriter& w, const Saved& saved);
void write_device(JsonWriter& w, const Device& device);
void write_settings(JsonWriter& w, const Settings& settings);
void write_store(JsonWriter& w, const Store& store);

std::string catalog_to_json(const Catalog& catalog, const CacheOwner* owner = nullptr);
std::string store_to_json(const Store& store);

// Reading. Each throws JsonReadError on the first failure; read_document
// turns that into a failed result for the whole document.
ItemKind deserialize_item_kind(JsonValue value);
Item deserialize_item(JsonValue value);
// The items of a section; their text goes into new blocks added to `text`.
std::vector<Item> read_item_list(JsonValue value, std::vector<SharedText>& text);
Section deserialize_section(JsonValue value);
Catalog deserialize_catalog(JsonValue value);
Source deserialize_source(JsonValue value);
int xtream_field_from_name(std::string_view name);
Account deserialize_account(JsonValue value);
std::optional<Account> read_optional_account(JsonValue value);
Playlist deserialize_playlist(JsonValue value);
std::vector<Playlist> read_playlist_list(JsonValue value);
Saved deserialize_saved(JsonValue value);
std::vector<Saved> read_saved_list(JsonValue value);
Device deserialize_device(JsonValue value);
std::optional<Device> read_optional_device(JsonValue value);
PlayerChoice deserialize_player_choice(JsonValue value);
Settings deserialize_settings(JsonValue value);
Store deserialize_store(JsonValue value);

// `read_cached_catalog` takes the buffer over: the catalogue's text ends up in it (it needs SIMDJSON_PADDING bytes
// of room). An owner missing one of its two members counts as none. A large file is read on up to `most_readers`
// threads, never more than the usable processors.
Result<CachedCatalog> read_cached_catalog(platform::InputBuffer input, size_t most_readers = SIZE_MAX);
Result<Catalog> read_catalog(platform::InputBuffer input);
Result<Catalog> parse_catalog(std::string_view bytes);

// For tests: run size for item lists (the program's own: about 256 KiB, from caches of a few MB on); with it every
// cache is read in runs. SIZE_MAX: one pass; 0: the program's own. Set it while no cache is being read.
void set_cache_run_bytes(size_t bytes);
// For tests: called with each run's number as a reader takes it; what it throws is that run's failure. Null: none.
void set_cache_run_hook(void (*hook)(size_t run));

}  // namespace kerno

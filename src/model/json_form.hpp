#pragma once
// The JSON forms of the records: the compact form of the catalogue caches and
// the pretty form of the library file, and their strict reading rules.

#include <string>
#include <string_view>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "model/records.hpp"
#include "platform/memory.hpp"
#include "util/result.hpp"

namespace kerno {

// Writing. Each appends to the writer's buffer in the writer's form.
void write_item_kind_field(JsonWriter& w, ItemKind kind);
void write_item(JsonWriter& w, const Item& item);
void write_item_compact(std::string& out, const Item& item);
void write_section(JsonWriter& w, const Section& section);
void write_catalog(JsonWriter& w, const Catalog& catalog);
void write_source(JsonWriter& w, const Source& source);
void write_account(JsonWriter& w, const Account& account);
void write_playlist(JsonWriter& w, const Playlist& playlist);
void write_saved(JsonWriter& w, const Saved& saved);
void write_device(JsonWriter& w, const Device& device);
void write_settings(JsonWriter& w, const Settings& settings);
void write_store(JsonWriter& w, const Store& store);

// The cache-file form of a catalogue and the library-file form of a store.
std::string catalog_to_json(const Catalog& catalog);
std::string store_to_json(const Store& store);

// Reading. Each throws JsonReadError on the first failure; read_document
// turns that into a failed result for the whole document.
ItemKind deserialize_item_kind(JsonValue value);
int item_field_from_name(std::string_view name);  // 0-based field index, -1 for unknown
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

// A whole cache file. `read_catalog` takes the buffer over: the catalogue's
// text ends up in it (the buffer needs SIMDJSON_PADDING bytes of room).
Result<Catalog> read_catalog(platform::InputBuffer input);
Result<Catalog> parse_catalog(std::string_view bytes);

}  // namespace kerno

// Reading a catalogue cache in one forward pass. The items' text is written
// back into the front of the input buffer, over bytes the reader has already
// gone past, so the file's own memory becomes the catalogue's text and no
// second copy of its size is ever made.

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "json/stream_reader.hpp"
#include "model/json_form.hpp"
#include "platform/memory.hpp"

namespace kerno {

namespace {

// The nesting levels of the records: the catalogue is the document's root.
constexpr int kCatalogDepth = 1;
constexpr int kSectionDepth = 2;
constexpr int kItemDepth = 4;
// The fewest bytes an item takes in the file (`{"key":"","kind":"Live","name":""}` and a comma),
// for the room set aside for a section's items.
constexpr size_t kSmallestItem = 32;

struct CatalogStream : JsonStream {
  using JsonStream::JsonStream;
  TextBlocks in_place;  // the input buffer, filled from its front
  TextBlocks spilled;   // items that did not fit before the reader's position
};

std::optional<uint64_t> read_optional_u64(CatalogStream& stream, ondemand::value& value) {
  if (stream.is_null(value)) return std::nullopt;
  return stream.read_u64(value);
}

ItemKind read_item_kind(CatalogStream& stream, ondemand::value value) {
  std::string_view name;
  ondemand::json_type type;
  if (value.type().get(type)) json_fail("expected a variant name");
  if (type == ondemand::json_type::string) {
    name = stream.text(value);
  } else if (type == ondemand::json_type::object) {
    // The variant written as an object whose single member has a null value.
    ondemand::object object;
    if (value.get_object().get(object)) json_fail("expected a variant name");
    int members = 0;
    for (auto result : object) {
      ondemand::field member;
      if (auto error = std::move(result).get(member)) json_fail(simdjson::error_message(error));
      if (++members > 1) json_fail("expected one variant");
      name = stream.key(member);
      if (!stream.is_null(member.value())) json_fail("variant with a value");
    }
    if (members != 1) json_fail("expected one variant");
  } else {
    json_fail("expected a variant name");
  }
  if (auto kind = item_kind_from_name(name)) return *kind;
  json_fail("unknown item kind");
}

// An item field's value in the stream, as read_item_field reads it.
struct StreamValue {
  CatalogStream& stream;
  ondemand::value& value;
  std::string_view text() const { return stream.text(value); }
  ItemKind kind() const { return read_item_kind(stream, value); }
  std::optional<uint64_t> optional_u64() const { return read_optional_u64(stream, value); }
  uint32_t u32() const { return stream.read_u32(value); }
};

struct ItemStreamFields : ItemFieldTable {
  // A key as the writer writes it, told by its first byte and matched with
  // its closing quote: no scan for the key's end.
  static int raw_field(const char* raw) {
    using enum ItemField;
    auto is = [raw](ItemField field) {
      std::string_view name = field_name(field);
      return std::memcmp(raw, name.data(), name.size()) == 0 && raw[name.size()] == '"';
    };
    auto found = [](ItemField field) { return static_cast<int>(field); };
    switch (raw[0]) {
      case 'k':
        if (is(Key)) return found(Key);
        if (is(Kind)) return found(Kind);
        break;
      case 'n':
        if (is(Name)) return found(Name);
        if (is(Number)) return found(Number);
        break;
      case 'l': if (is(Logo)) return found(Logo); break;
      case 'g': if (is(Group)) return found(Group); break;
      case 'u': if (is(Url)) return found(Url); break;
      case 's':
        if (is(StreamId)) return found(StreamId);
        if (is(SeriesId)) return found(SeriesId);
        break;
      case 'r': if (is(Rating)) return found(Rating); break;
      case 'y': if (is(Year)) return found(Year); break;
      case 'p': if (is(Plot)) return found(Plot); break;
    }
    return kUnknownRawField;
  }
  static void read(ItemViews& item, int field, ondemand::value value, CatalogStream& stream) {
    read_item_field(item, static_cast<ItemField>(field), StreamValue{stream, value});
  }
};

ondemand::array read_stream_array(ondemand::value& value) {
  ondemand::array array;
  if (value.get_array().get(array)) json_fail("expected an array");
  return array;
}

template <class ReadOne>
void for_each_element(ondemand::value& value, ReadOne read_one) {
  ondemand::array array = read_stream_array(value);
  for (auto result : array) {
    ondemand::value element;
    if (auto error = std::move(result).get(element)) json_fail(simdjson::error_message(error));
    read_one(element);
  }
}

std::vector<Item> read_items(CatalogStream& stream, ondemand::value& value) {
  std::vector<Item> items;
  // Room for as many items as the rest of the file could hold: only the
  // pages the items fill are ever touched, in large pages.
  const char* start = JsonStream::start_of(value);
  items.reserve(stream.bytes_after(start) / kSmallestItem + 1);
  platform::advise_large_pages(items.data(), items.capacity() * sizeof(Item));
  // The pages between the text written so far and the reader's place hold
  // nothing needed any more: they are given back as the reader moves on.
  constexpr size_t kDiscardStep = size_t{4} << 20;
  const char* discarded_up_to = start;
  for_each_element(value, [&](ondemand::value& element) {
    const char* item_start = JsonStream::start_of(element);
    if (static_cast<size_t>(item_start - discarded_up_to) >= kDiscardStep) {
      stream.in_place.discard_before(item_start);
      discarded_up_to = item_start;
    }
    ItemViews views;
    stream_read_record<ItemViews, ItemStreamFields>(stream, views, element, kItemDepth);
    // Everything before the item has been read, so its text may go there.
    if (auto item = stream.in_place.add_in_place(views, item_start)) {
      items.push_back(std::move(*item));
    } else {
      items.push_back(stream.spilled.add(views));
    }
    stream.forget_strings();
  });
  return items;
}

struct SectionStreamFields : NamedFields<kSectionFieldNames, 3, 0b111> {
  static void read(Section& section, int field, ondemand::value value, CatalogStream& stream) {
    switch (static_cast<SectionField>(field)) {
      case SectionField::Items: section.items = read_items(stream, value); break;
      case SectionField::Groups:
        section.groups.clear();
        for_each_element(value, [&](ondemand::value& element) { section.groups.emplace_back(stream.text(element)); });
        stream.forget_strings();
        break;
      case SectionField::Counts:
        section.counts.clear();
        for_each_element(value, [&](ondemand::value& element) { section.counts.push_back(stream.read_u64(element)); });
        break;
    }
  }
};

// A cache file: the catalogue's members, then the owner's (in the object
// form only: an array holds the catalogue's members alone).
constexpr int kOwnerIdIndex = 4;
constexpr int kOwnerSourceIndex = 5;

// The owner's members as read, before they are known to be both there.
struct CacheFileRecord {
  CachedCatalog file;
  std::optional<uint64_t> owner_id;
  std::optional<std::string> owner_source;
};

struct CacheFileStreamFields : NamedFields<kCatalogFieldNames, 3, 0b111> {
  static int field(std::string_view name) {
    if (name == kOwnerIdField) return kOwnerIdIndex;
    if (name == kOwnerSourceField) return kOwnerSourceIndex;
    return NamedFields::field(name);
  }
  static void read(CacheFileRecord& record, int field, ondemand::value value, CatalogStream& stream) {
    if (field == kOwnerIdIndex) {
      record.owner_id = stream.read_u64(value);
      return;
    }
    if (field == kOwnerSourceIndex) {
      record.owner_source = std::string(stream.text(value));
      stream.forget_strings();
      return;
    }
    Catalog& catalog = record.file.catalog;
    auto which = static_cast<CatalogField>(field);
    if (which == CatalogField::FetchedAt) {
      catalog.fetched_at = stream.read_i64(value);
    } else {
      stream_read_record<Section, SectionStreamFields>(stream, catalog_section(catalog, which), value, kSectionDepth);
    }
  }
};

}  // namespace

Result<CachedCatalog> read_cached_catalog(platform::InputBuffer input) {
  try {
    char* data = input.data();
    size_t size = input.size();
    size_t capacity = input.capacity();
    if (capacity < size + simdjson::SIMDJSON_PADDING) return fail("the input has no room for the parser");
    CatalogStream stream(data, size, capacity);
    stream.in_place.adopt(std::move(input));
    CacheFileRecord record;
    stream_read_record<CacheFileRecord, CacheFileStreamFields>(stream, record, stream.root(), kCatalogDepth);
    stream.expect_end();
    Catalog& catalog = record.file.catalog;
    stream.in_place.release_unused();
    auto in_place = std::make_shared<const TextBlocks>(std::move(stream.in_place));
    auto spilled = std::make_shared<const TextBlocks>(std::move(stream.spilled));
    for (Section* section : {&catalog.live, &catalog.movies, &catalog.series}) {
      section->text.push_back(in_place);
      section->text.push_back(spilled);
    }
    if (record.owner_id && record.owner_source) {
      record.file.owner = CacheOwner{*record.owner_id, std::move(*record.owner_source)};
    }
    return std::move(record.file);
  } catch (const JsonReadError& error) {
    return fail(error.what());
  }
}

Result<Catalog> read_catalog(platform::InputBuffer input) {
  auto read = read_cached_catalog(std::move(input));
  if (!read.ok()) return fail(read.error());
  return std::move(read->catalog);
}

Result<Catalog> parse_catalog(std::string_view bytes) {
  return read_catalog(platform::InputBuffer::copy_of(bytes, simdjson::SIMDJSON_PADDING));
}

}  // namespace kerno

// Reading a catalogue cache in one forward pass. The items' text is written
// back into the front of the input buffer, over bytes the reader has already
// gone past, so the file's own memory becomes the catalogue's text and no
// second copy of its size is ever made.

#include <cstring>
#include <memory>
#include <optional>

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
  if (name == "Live") return ItemKind::Live;
  if (name == "Movie") return ItemKind::Movie;
  if (name == "Series") return ItemKind::Series;
  json_fail("unknown item kind");
}

struct ItemStreamFields {
  static constexpr int kCount = 12;
  static constexpr int kArrayRequired = 3;
  static constexpr uint32_t kObjectRequired = 0b111;
  static int field(std::string_view name) { return item_field_from_name(name); }
  // The names as the writer writes them, closing quote included: a match
  // needs no scan for the key's end.
  static int raw_field(const char* raw) {
    auto is = [raw](std::string_view quoted) { return std::memcmp(raw, quoted.data(), quoted.size()) == 0; };
    switch (raw[0]) {
      case 'k':
        if (is("key\"")) return 0;
        if (is("kind\"")) return 1;
        break;
      case 'n':
        if (is("name\"")) return 2;
        if (is("number\"")) return 11;
        break;
      case 'l': if (is("logo\"")) return 3; break;
      case 'g': if (is("group\"")) return 4; break;
      case 'u': if (is("url\"")) return 5; break;
      case 's':
        if (is("stream_id\"")) return 6;
        if (is("series_id\"")) return 7;
        break;
      case 'r': if (is("rating\"")) return 8; break;
      case 'y': if (is("year\"")) return 9; break;
      case 'p': if (is("plot\"")) return 10; break;
    }
    return kUnknownRawField;
  }
  static void read(ItemViews& item, int field, ondemand::value value, CatalogStream& stream) {
    switch (field) {
      case 0: item.key = stream.text(value); break;
      case 1: item.kind = read_item_kind(stream, value); break;
      case 2: item.name = stream.text(value); break;
      case 3: item.logo = stream.text(value); break;
      case 4: item.group = stream.text(value); break;
      case 5: item.url = stream.text(value); break;
      case 6: item.stream_id = read_optional_u64(stream, value); break;
      case 7: item.series_id = read_optional_u64(stream, value); break;
      case 8: item.rating = stream.text(value); break;
      case 9: item.year = stream.text(value); break;
      case 10: item.plot = stream.text(value); break;
      case 11: item.number = stream.read_u32(value); break;
    }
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

struct SectionStreamFields {
  static constexpr int kCount = 3;
  static constexpr int kArrayRequired = 3;
  static constexpr uint32_t kObjectRequired = 0b111;
  static int field(std::string_view name) {
    if (name == "items") return 0;
    if (name == "groups") return 1;
    if (name == "counts") return 2;
    return -1;
  }
  static void read(Section& section, int field, ondemand::value value, CatalogStream& stream) {
    switch (field) {
      case 0: section.items = read_items(stream, value); break;
      case 1:
        section.groups.clear();
        for_each_element(value, [&](ondemand::value& element) { section.groups.emplace_back(stream.text(element)); });
        stream.forget_strings();
        break;
      case 2:
        section.counts.clear();
        for_each_element(value, [&](ondemand::value& element) { section.counts.push_back(stream.read_u64(element)); });
        break;
    }
  }
};

struct CatalogStreamFields {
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
  static void read(Catalog& catalog, int field, ondemand::value value, CatalogStream& stream) {
    switch (field) {
      case 0: stream_read_record<Section, SectionStreamFields>(stream, catalog.live, value, kSectionDepth); break;
      case 1: stream_read_record<Section, SectionStreamFields>(stream, catalog.movies, value, kSectionDepth); break;
      case 2: stream_read_record<Section, SectionStreamFields>(stream, catalog.series, value, kSectionDepth); break;
      case 3: catalog.fetched_at = stream.read_i64(value); break;
    }
  }
};

}  // namespace

Result<Catalog> read_catalog(platform::InputBuffer input) {
  try {
    char* data = input.data();
    size_t size = input.size();
    size_t capacity = input.capacity();
    if (capacity < size + simdjson::SIMDJSON_PADDING) return fail("the input has no room for the parser");
    CatalogStream stream(data, size, capacity);
    stream.in_place.adopt(std::move(input));
    Catalog catalog;
    stream_read_record<Catalog, CatalogStreamFields>(stream, catalog, stream.root(), kCatalogDepth);
    stream.expect_end();
    stream.in_place.release_unused();
    auto in_place = std::make_shared<const TextBlocks>(std::move(stream.in_place));
    auto spilled = std::make_shared<const TextBlocks>(std::move(stream.spilled));
    for (Section* section : {&catalog.live, &catalog.movies, &catalog.series}) {
      section->text.push_back(in_place);
      section->text.push_back(spilled);
    }
    return catalog;
  } catch (const JsonReadError& error) {
    return fail(error.what());
  }
}

Result<Catalog> parse_catalog(std::string_view bytes) {
  platform::InputBuffer input = platform::InputBuffer::with_size(bytes.size(), simdjson::SIMDJSON_PADDING);
  if (!bytes.empty()) std::memcpy(input.data(), bytes.data(), bytes.size());
  return read_catalog(std::move(input));
}

}  // namespace kerno

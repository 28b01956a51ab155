// The items' text is written back into the input buffer, over bytes already read, so the file's memory becomes
// the catalogue's text. A large cache is read in parts at once: item lists in runs of whole items, each run's text
// over its own bytes, and the rest of the file (empty lists in their place) in one pass.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "json/element_cuts.hpp"
#include "json/stream_reader.hpp"
#include "model/json_form.hpp"
#include "platform/memory.hpp"
#include "platform/parallel.hpp"
#include "text/utf8.hpp"

namespace kerno {

namespace {

// The nesting levels of the records: the catalogue is the document's root.
constexpr int kCatalogDepth = 1;
constexpr int kSectionDepth = 2;
constexpr int kItemDepth = 4;
// The fewest bytes an item takes in the file (`{"key":"","kind":"Live","name":""}` and a comma),
// for the room set aside for a section's items.
constexpr size_t kSmallestItem = 32;

// An item list read apart from the rest of the file.
struct ItemArray {
  const char* open = nullptr;  // its "[" and "]" in the file
  const char* close = nullptr;
  size_t rest_at = 0;  // its "[]" in the rest of the file
  size_t count = 0;
  std::vector<Item> items;
  bool taken = false;
};

struct CatalogStream : JsonStream {
  using JsonStream::JsonStream;
  TextBlocks in_place;  // the input buffer, filled from its front
  TextBlocks spilled;   // items that did not fit before the reader's position
  std::vector<ItemArray>* read_apart = nullptr;

  const char* start = nullptr;  // the input's first byte

  ItemArray* read_apart_at(const char* place) {
    if (!read_apart) return nullptr;
    for (ItemArray& array : *read_apart) {
      if (place == start + array.rest_at) return &array;
    }
    return nullptr;
  }
};

std::optional<uint64_t> read_optional_u64(JsonStream& stream, ondemand::value& value) {
  if (stream.is_null(value)) return std::nullopt;
  return stream.read_u64(value);
}

ItemKind read_item_kind(JsonStream& stream, ondemand::value value) {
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
  JsonStream& stream;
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
  static void read(ItemViews& item, int field, ondemand::value value, JsonStream& stream) {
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
  if (ItemArray* apart = stream.read_apart_at(JsonStream::start_of(value))) {
    for_each_element(value, [](ondemand::value&) { json_fail("an item list read apart is not empty"); });
    apart->taken = true;
    return std::move(apart->items);
  }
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
        // Plain as the items' groups are (model/records.cpp), so each still finds its items.
        for_each_element(value,
                         [&](ondemand::value& element) { section.groups.push_back(plain_text(stream.text(element))); });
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

// Reads a whole file, or the rest of one whose item lists are `read_apart`.
CachedCatalog read_cache_text(platform::InputBuffer input, std::vector<ItemArray>* read_apart) {
  char* data = input.data();
  CatalogStream stream(data, input.size(), input.capacity());
  stream.start = data;
  stream.read_apart = read_apart;
  stream.in_place.adopt(std::move(input));
  CacheFileRecord record;
  stream_read_record<CacheFileRecord, CacheFileStreamFields>(stream, record, stream.root(), kCatalogDepth);
  stream.expect_end();
  if (read_apart) {
    for (const ItemArray& array : *read_apart) {
      if (!array.taken) json_fail("an item list out of place");
    }
  }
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
}

constexpr size_t kRunBytes = size_t{256} << 10;
// Below this, threads cost more than they save.
constexpr size_t kSmallestReadInParts = size_t{4} << 20;
constexpr size_t kMostReaders = 8;
std::atomic<size_t> test_run_bytes{0};
std::atomic<void (*)(size_t)> test_run_hook{nullptr};

// A run of whole items of one list: from its "[" or a comma between items to
// the next such comma or its "]". The run is parsed as an array of its own
// (a copy whose ends read "[" and "]"), and its items' text goes into its
// bytes from the first on, the last one excepted: that is the next run's.
struct Run {
  const char* begin = nullptr;
  const char* end = nullptr;
  size_t array = 0;
  size_t first = 0;  // its first item's index in the list
  size_t count = 0;
};

struct ReadPlan {
  std::vector<ItemArray> arrays;
  std::vector<Run> runs;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// `name` as written, without escapes.
bool member_name_is(const char* data, const char* value, std::string_view name) {
  const char* at = value;
  while (at > data && is_space(at[-1])) --at;
  if (at == data || *--at != ':') return false;
  while (at > data && is_space(at[-1])) --at;
  const auto before = static_cast<size_t>(at - data);
  if (before < name.size() + 2 || at[-1] != '"') return false;
  const char* quote = at - name.size() - 2;
  if (*quote != '"' || std::memcmp(quote + 1, name.data(), name.size()) != 0) return false;
  size_t backslashes = 0;
  while (quote - backslashes > data && quote[-1 - static_cast<ptrdiff_t>(backslashes)] == '\\') ++backslashes;
  return backslashes % 2 == 0;
}

bool is_section_name(const char* data, const char* value) {
  return member_name_is(data, value, kCatalogFieldNames[0]) || member_name_is(data, value, kCatalogFieldNames[1]) ||
         member_name_is(data, value, kCatalogFieldNames[2]);
}

// None when the file is not a cache in the object form: the whole-file reading then reads it, or says what is
// wrong with it.
std::optional<ReadPlan> plan_reading(const char* data, size_t size, size_t run_bytes, size_t pieces) {
  constexpr int kListDepth = 3;  // the document, a section, a list
  const std::vector<ShallowMark> marks = find_shallow_marks(data, size, kListDepth, run_bytes, pieces);
  ReadPlan plan;
  int documents = 0;
  bool in_section = false;
  bool in_list = false;
  const ShallowMark* run_start = nullptr;
  auto add_run = [&](const ShallowMark& end) {
    const uint64_t inner_commas = end.commas_before - run_start->commas_before - (run_start->byte == ',' ? 1 : 0);
    bool empty = run_start->byte == '[' && end.byte == ']' && std::all_of(run_start->at + 1, end.at, is_space);
    ItemArray& array = plan.arrays.back();
    Run run{run_start->at, end.at, plan.arrays.size() - 1, array.count, empty ? 0 : inner_commas + 1};
    array.count += run.count;
    plan.runs.push_back(run);
    run_start = &end;
  };
  for (const ShallowMark& mark : marks) {
    if (mark.depth == 1) {
      if (mark.byte != '{' && mark.byte != '}') return std::nullopt;
      if (mark.byte == '{' && ++documents > 1) return std::nullopt;
    } else if (mark.depth == 2) {
      if (in_list) return std::nullopt;
      in_section = mark.byte == '{' && is_section_name(data, mark.at);
    } else if (!in_list) {
      if (mark.byte == '[' && in_section &&
          member_name_is(data, mark.at, kSectionFieldNames[static_cast<size_t>(SectionField::Items)])) {
        in_list = true;
        plan.arrays.push_back(ItemArray{.open = mark.at});
        run_start = &mark;
      }
    } else if (mark.byte == ',') {
      if (static_cast<size_t>(mark.at - run_start->at) >= run_bytes) add_run(mark);
    } else if (mark.byte == ']') {
      add_run(mark);
      plan.arrays.back().close = mark.at;
      in_list = false;
    } else {
      return std::nullopt;
    }
  }
  if (in_list || documents != 1 || plan.arrays.empty()) return std::nullopt;
  return plan;
}

// The file without its item lists: each one "[]".
platform::InputBuffer rest_of_file(const char* data, size_t size, std::vector<ItemArray>& arrays) {
  size_t rest_size = size;
  for (const ItemArray& array : arrays) rest_size -= static_cast<size_t>(array.close - array.open) - 1;
  auto rest = platform::InputBuffer::with_size(rest_size, simdjson::SIMDJSON_PADDING);
  char* out = rest.data();
  const char* from = data;
  for (ItemArray& array : arrays) {
    out = std::copy(from, array.open, out);
    array.rest_at = static_cast<size_t>(out - rest.data());
    *out++ = '[';
    *out++ = ']';
    from = array.close + 1;
  }
  std::copy(from, data + size, out);
  return rest;
}

// One per thread; `spilled` holds the text of items that did not fit into their run's bytes.
struct RunReader {
  ondemand::parser parser;
  std::unique_ptr<char[]> copy;
  size_t copy_capacity = 0;
  TextBlocks spilled;

  void read(const Run& run, std::vector<Item>& items) {
    const auto size = static_cast<size_t>(run.end - run.begin) + 1;
    if (copy_capacity < size + simdjson::SIMDJSON_PADDING) {
      copy_capacity = std::max(size + simdjson::SIMDJSON_PADDING, kRunBytes * 2);
      copy = std::make_unique_for_overwrite<char[]>(copy_capacity);
    }
    // Only the bytes between the run's ends are its own to read: its last
    // byte is the next run's first, which that run may be writing over.
    copy[0] = '[';
    std::memcpy(copy.get() + 1, run.begin + 1, size - 2);
    copy[size - 1] = ']';
    std::memset(copy.get() + size, 0, simdjson::SIMDJSON_PADDING);
    JsonStream stream(copy.get(), size, copy_capacity, BigIntegers::Fail, &parser);
    char* room = const_cast<char*>(run.begin);
    spilled.write_into(room, const_cast<char*>(run.end));
    ondemand::value root = stream.root();
    size_t index = run.first;
    const size_t end = run.first + run.count;
    for_each_element(root, [&](ondemand::value& element) {
      if (index == end) json_fail("more items than commas");
      ItemViews views;
      stream_read_record<ItemViews, ItemStreamFields>(stream, views, element, kItemDepth);
      if (auto item = spilled.add_in_place(views, run.end)) {
        items[index++] = std::move(*item);
      } else {
        items[index++] = spilled.add(views);
      }
      stream.forget_strings();
    });
    if (index != end) json_fail("fewer items than commas");
    stream.expect_end();
    spilled.write_into(nullptr, nullptr);
  }
};

CachedCatalog read_in_parts(platform::InputBuffer input, ReadPlan& plan, size_t readers) {
  for (ItemArray& array : plan.arrays) {
    array.items.reserve(array.count);
    platform::advise_large_pages(array.items.data(), array.count * sizeof(Item));
    array.items.resize(array.count);
  }
  readers = std::clamp<size_t>(readers, 1, plan.runs.size());
  std::vector<RunReader> run_readers(readers);
  std::atomic<size_t> next_run{0};
  std::atomic<bool> failed{false};
  std::mutex failure_lock;
  size_t failed_run = SIZE_MAX;
  std::exception_ptr failure;
  run_parts(readers, [&](size_t reader) {
    // Runs are taken in order, and each one taken is read: the first run
    // that fails is always among those that did. Any failure, a JSON error
    // or another (memory), stops the other readers.
    while (!failed.load(std::memory_order_relaxed)) {
      const size_t r = next_run.fetch_add(1);
      if (r >= plan.runs.size()) return;
      try {
        if (auto hook = test_run_hook.load(std::memory_order_relaxed)) hook(r);
        run_readers[reader].read(plan.runs[r], plan.arrays[plan.runs[r].array].items);
      } catch (...) {
        failed.store(true);
        std::lock_guard hold(failure_lock);
        if (r < failed_run) {
          failed_run = r;
          failure = std::current_exception();
        }
      }
    }
  });
  if (failure) std::rethrow_exception(failure);

  auto rest = rest_of_file(input.data(), input.size(), plan.arrays);
  CachedCatalog file = read_cache_text(std::move(rest), &plan.arrays);
  // The file's memory, written over, holds most of the text.
  TextBlocks file_text;
  file_text.adopt(std::move(input));
  file_text.write_into(nullptr, nullptr);
  std::vector<SharedText> blocks{std::make_shared<const TextBlocks>(std::move(file_text))};
  for (RunReader& reader : run_readers) blocks.push_back(std::make_shared<const TextBlocks>(std::move(reader.spilled)));
  for (Section* section : {&file.catalog.live, &file.catalog.movies, &file.catalog.series}) {
    section->text.insert(section->text.end(), blocks.begin(), blocks.end());
  }
  return file;
}

}  // namespace

void set_cache_run_bytes(size_t bytes) { test_run_bytes.store(bytes, std::memory_order_relaxed); }

void set_cache_run_hook(void (*hook)(size_t run)) { test_run_hook.store(hook, std::memory_order_relaxed); }

Result<CachedCatalog> read_cached_catalog(platform::InputBuffer input, size_t most_readers) {
  try {
    const char* data = input.data();
    const size_t size = input.size();
    if (input.capacity() < size + simdjson::SIMDJSON_PADDING) return fail("the input has no room for the parser");
    const size_t test_bytes = test_run_bytes.load(std::memory_order_relaxed);
    const size_t processors = std::min({platform::usable_processors(), kMostReaders, most_readers});
    std::optional<ReadPlan> plan;
    if (test_bytes != 0 && test_bytes != SIZE_MAX) {
      // Pieces as small as the runs, so that short files are cut anywhere.
      const size_t pieces = std::clamp<size_t>(size / test_bytes, 1, 8);
      plan = plan_reading(data, size, test_bytes, pieces);
      if (plan) return read_in_parts(std::move(input), *plan, 3);
    } else if (test_bytes == 0 && processors > 1 && size >= kSmallestReadInParts) {
      plan = plan_reading(data, size, kRunBytes, processors);
      if (plan) return read_in_parts(std::move(input), *plan, processors);
    }
    return read_cache_text(std::move(input), nullptr);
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

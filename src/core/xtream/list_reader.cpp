#include "xtream/list_reader.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <mutex>

#include "catalog/sections.hpp"
#include "json/element_cuts.hpp"
#include "json/stream_reader.hpp"
#include "platform/memory.hpp"
#include "xtream/lenient.hpp"

namespace kerno {

namespace {

// Found in one walk over the entry (a repeated key keeps its last value):
// looking each key up apart would dominate a long list's load.
template <size_t N>
struct EntryFields {
  std::array<LenientValue, N> values;

  std::optional<int64_t> number(size_t i) const { return lenient_int(values[i]); }
};

// Anything neither a string nor a number is still read through, to check it.
LenientValue read_lenient(JsonStream& stream, ondemand::value& value, int depth) {
  LenientValue read;
  ondemand::json_type type;
  if (auto error = value.type().get(type)) json_fail(simdjson::error_message(error));
  if (type == ondemand::json_type::string) {
    read.type = LenientValue::Type::String;
    read.text = stream.text(value);
  } else if (type == ondemand::json_type::number) {
    JsonNumber number = stream.number(value);
    switch (number.type) {
      case JsonNumber::Type::Signed:
        read.type = LenientValue::Type::Int;
        read.int_value = number.signed_value;
        break;
      case JsonNumber::Type::Unsigned:
        read.type = LenientValue::Type::UInt;
        read.uint_value = number.unsigned_value;
        break;
      case JsonNumber::Type::Float:
        read.type = LenientValue::Type::Float;
        read.float_value = number.float_value;
        break;
    }
  } else {
    stream.skip(value, depth);
  }
  return read;
}

// False when the entry is not an object.
template <size_t N>
bool read_entry(JsonStream& stream, ondemand::value& entry, const std::array<std::string_view, N>& keys,
                EntryFields<N>& fields) {
  constexpr int kEntryDepth = 2;
  ondemand::json_type type;
  if (auto error = entry.type().get(type)) json_fail(simdjson::error_message(error));
  if (type != ondemand::json_type::object) {
    stream.skip(entry, kEntryDepth);
    return false;
  }
  ondemand::object object;
  if (auto error = entry.get_object().get(object)) json_fail(simdjson::error_message(error));
  for (auto result : object) {
    ondemand::field member;
    if (auto error = std::move(result).get(member)) json_fail(simdjson::error_message(error));
    std::string_view key = stream.key(member);
    size_t i = 0;
    while (i < N && !(key.size() == keys[i].size() && key == keys[i])) ++i;
    if (i < N) {
      fields.values[i] = read_lenient(stream, member.value(), kEntryDepth + 1);
    } else {
      stream.skip(member.value(), kEntryDepth + 1);
    }
  }
  return true;
}

// Room for one item per entry, bounded by the smallest entry with an id
// (`{"num":1}` and a comma); only the pages filled are touched.
constexpr size_t kSmallestEntry = 10;

void reserve_items(std::vector<Item>& items, size_t answer_bytes) {
  items.reserve(answer_bytes / kSmallestEntry + 1);
  platform::advise_large_pages(items.data(), items.capacity() * sizeof(Item));
}

// Runs of about this size keep the parser's index small and in the cache
// however long the list is, with the three lists read at once.
constexpr size_t kRunBytes = size_t{256} << 10;
std::atomic<size_t> run_bytes{kRunBytes};
std::mutex one_document_at_a_time;

// The room the answer has; its bytes stay where they are.
size_t keep_with_padding(std::string body, TextBlocks& text) {
  if (body.capacity() < body.size() + simdjson::SIMDJSON_PADDING) body.reserve(body.size() + simdjson::SIMDJSON_PADDING);
  const size_t capacity = body.capacity();
  text.adopt(std::move(body));
  return capacity;
}

// Builds the items of a list's entries in order: an array's elements, or an
// object's member values in key order (a repeated key keeping its last value),
// as `json_entries` gives them. Entries that are not objects make no item but
// count in the positions. An array's items have their text written over the
// entries already read, so the answer's memory becomes the items' text.
template <size_t N, class Build>
class ListReader {
 public:
  ListReader(std::string body, TextBlocks& text, const std::array<std::string_view, N>& keys, Build& build)
      : text_(text),
        keys_(keys),
        build_(build),
        size_(body.size()),
        capacity_(keep_with_padding(std::move(body), text)),
        data_(const_cast<char*>(text.input().data())),
        discarded_(data_) {}

  std::vector<Item> read() {
    const size_t run = run_bytes.load(std::memory_order_relaxed);
    ElementCuts cuts(data_, size_);
    if (char* cut = size_ > run ? const_cast<char*>(cuts.next(data_ + run)) : nullptr) {
      read_in_runs(cuts, cut, run);
    } else {
      read_one_document();
    }
    text_.release_unused();
    return std::move(items_);
  }

 private:
  // Each run goes from a comma between entries (read as "[") to the next (read
  // as "]"). The runs hold every byte, so reading them all checks the whole
  // answer; a comma with no entry beside it leaves a run empty.
  void read_in_runs(ElementCuts& cuts, char* cut, size_t run) {
    reserve_items(items_, size_);
    ondemand::parser parser;
    char* begin = data_;
    while (true) {
      char* end = cut ? cut + 1 : data_ + size_;
      if (cut) *cut = ']';
      JsonStream stream(begin, static_cast<size_t>(end - begin), static_cast<size_t>(data_ + capacity_ - begin),
                        BigIntegers::AsFloats, &parser);
      ondemand::value root = stream.root();
      if (read_array(stream, root) == 0) json_fail("a comma without an entry");
      stream.expect_end();
      if (!cut) return;
      *cut = '[';
      begin = cut;
      cut = static_cast<size_t>(data_ + size_ - begin) > run ? const_cast<char*>(cuts.next(begin + run)) : nullptr;
    }
  }

  // A long list read whole needs an index of about half its size: one at a time.
  void read_one_document() {
    std::unique_lock hold(one_document_at_a_time, std::defer_lock);
    if (size_ > kRunBytes) hold.lock();
    JsonStream stream(data_, size_, capacity_, BigIntegers::AsFloats);
    if (stream.scalar_root()) {
      stream.skip_scalar_root();
      return;
    }
    ondemand::value root = stream.root();
    ondemand::json_type type;
    if (auto error = root.type().get(type)) json_fail(simdjson::error_message(error));
    reserve_items(items_, size_);
    if (type == ondemand::json_type::array) {
      read_array(stream, root);
    } else {
      read_entries_by_key(stream, root);
    }
    stream.expect_end();
  }

  // The pages between the text and the reader's place are given back as the
  // reading goes, a few megabytes at a time.
  uint64_t read_array(JsonStream& stream, ondemand::value& value) {
    constexpr size_t kDiscardStep = size_t{4} << 20;
    const uint64_t first = position_;
    ondemand::array array;
    if (auto error = value.get_array().get(array)) json_fail(simdjson::error_message(error));
    for (auto result : array) {
      ondemand::value entry;
      if (auto error = std::move(result).get(entry)) json_fail(simdjson::error_message(error));
      const char* start = JsonStream::start_of(entry);
      if (start - discarded_ >= static_cast<ptrdiff_t>(kDiscardStep)) {
        text_.discard_before(start);
        discarded_ = start;
      }
      EntryFields<N> fields;
      ++position_;
      if (read_entry(stream, entry, keys_, fields)) {
        if (std::optional<ItemViews> views = build_(fields, position_)) {
          // Everything before the entry has been read, so its text may go there.
          std::optional<Item> item = text_.add_in_place(*views, start);
          items_.push_back(item ? std::move(*item) : text_.add(*views));
        }
      }
      stream.forget_strings();
    }
    return position_ - first;
  }

  void read_entries_by_key(JsonStream& stream, ondemand::value& root) {
    struct Keyed {
      std::string_view key;
      bool is_object = false;
      EntryFields<N> fields;
    };
    std::vector<Keyed> entries;
    ondemand::object object;
    if (auto error = root.get_object().get(object)) json_fail(simdjson::error_message(error));
    for (auto result : object) {
      ondemand::field member;
      if (auto error = std::move(result).get(member)) json_fail(simdjson::error_message(error));
      Keyed keyed;
      keyed.key = stream.key(member);
      keyed.is_object = read_entry(stream, member.value(), keys_, keyed.fields);
      entries.push_back(keyed);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i + 1 < entries.size() && entries[i + 1].key == entries[i].key) continue;
      ++position_;
      if (!entries[i].is_object) continue;
      if (std::optional<ItemViews> views = build_(entries[i].fields, position_)) items_.push_back(text_.add(*views));
    }
  }

  TextBlocks& text_;
  const std::array<std::string_view, N>& keys_;
  Build& build_;
  const size_t size_;
  const size_t capacity_;
  char* const data_;
  const char* discarded_;  // the reader's place when pages were last given back
  std::vector<Item> items_;
  uint64_t position_ = 0;  // entries met so far
};

template <size_t N, class Build>
std::vector<Item> read_list(std::string body, TextBlocks& text, const std::array<std::string_view, N>& keys,
                            Build build) {
  return ListReader<N, Build>(std::move(body), text, keys, build).read();
}

enum CommonField : size_t { kId, kName, kPicture, kCategory, kOwnFields };

// Its views live in buffers reused from one item to the next.
template <size_t N>
class ItemMaker {
 public:
  ItemMaker(ItemKind kind, std::string_view key_prefix, const CategoryMap& categories, const XtreamClient& client,
            std::string_view stream_kind)
      : kind_(kind), key_prefix_(key_prefix), categories_(categories) {
    if (!stream_kind.empty()) {
      url_ = xtream_stream_url(client, stream_kind, "", "");
      url_.pop_back();  // the "." before the extension
      url_prefix_ = url_.size();
    }
  }

  // None when the entry has no id.
  std::optional<ItemViews> common(const EntryFields<N>& fields) {
    auto number = fields.number(kId);
    if (!number) return std::nullopt;
    id_ = as_id(*number);
    std::memcpy(key_, key_prefix_.data(), key_prefix_.size());
    char* end = std::to_chars(key_ + key_prefix_.size(), key_ + sizeof key_, id_).ptr;
    key_size_ = static_cast<size_t>(end - key_);
    ItemViews views;
    views.kind = kind_;
    views.key = {key_, key_size_};
    views.name = text(fields, kName);
    views.logo = text(fields, kPicture);
    auto found = categories_.find(text(fields, kCategory));
    views.group = found == categories_.end() ? kUncategorized : std::string_view(found->second);
    return views;
  }

  uint64_t id() const { return id_; }

  std::string_view text(const EntryFields<N>& fields, size_t i) {
    return lenient_text_view(fields.values[i], digits_[i]);
  }

  std::string_view year(const EntryFields<N>& fields, size_t first) {
    for (size_t i = first; i < first + 4; ++i) {
      std::string_view value = text(fields, i);
      if (starts_with_year(value)) return value.substr(0, 4);
    }
    return {};
  }

  std::string_view url(std::string_view extension) {
    url_.resize(url_prefix_);
    url_.append(key_ + key_prefix_.size(), key_ + key_size_);
    url_ += '.';
    url_ += extension;
    return url_;
  }

 private:
  ItemKind kind_;
  std::string_view key_prefix_;
  const CategoryMap& categories_;
  std::array<std::string, N> digits_;  // members that are numbers, as text
  std::string url_;
  size_t url_prefix_ = 0;
  char key_[48] = {};
  size_t key_size_ = 0;
  uint64_t id_ = 0;
};

// The common part of each entry, then the kind's own by `fill`.
template <size_t N, class Fill>
std::vector<Item> collect_items(std::string answer, TextBlocks& text, const std::array<std::string_view, N>& keys,
                                ItemMaker<N>& make, Fill fill) {
  return read_list(std::move(answer), text, keys,
                   [&](const EntryFields<N>& fields, uint64_t position) -> std::optional<ItemViews> {
                     auto item = make.common(fields);
                     if (item) fill(*item, fields, position);
                     return item;
                   });
}

}  // namespace

void set_list_run_bytes(size_t bytes) { run_bytes.store(bytes ? bytes : kRunBytes, std::memory_order_relaxed); }

std::vector<Item> collect_live_items(std::string answer, const CategoryMap& categories, const XtreamClient& client,
                                     TextBlocks& text) {
  enum { kNumber = kOwnFields };
  static constexpr std::array<std::string_view, 5> keys = {"stream_id", "name", "stream_icon", "category_id", "num"};
  ItemMaker<5> make(ItemKind::Live, "live:", categories, client, "live");
  // The position counts skipped entries: it is the entry's place in the list.
  return collect_items(std::move(answer), text, keys, make,
                       [&](ItemViews& item, const EntryFields<5>& fields, uint64_t position) {
                         item.url = make.url("ts");
                         item.stream_id = make.id();
                         auto number = fields.number(kNumber);
                         item.number = number ? low_u32(*number) : static_cast<uint32_t>(position);
                       });
}

std::vector<Item> collect_movie_items(std::string answer, const CategoryMap& categories, const XtreamClient& client,
                                      TextBlocks& text) {
  enum { kExtension = kOwnFields, kRating, kYear };
  static constexpr std::array<std::string_view, 10> keys = {
      "stream_id", "name", "stream_icon", "category_id", "container_extension", "rating",
      kYearKeys[0], kYearKeys[1], kYearKeys[2], kYearKeys[3]};
  ItemMaker<10> make(ItemKind::Movie, "movie:", categories, client, "movie");
  auto fill = [&](ItemViews& item, const EntryFields<10>& fields, uint64_t) {
    std::string_view extension = make.text(fields, kExtension);
    item.url = make.url(extension.empty() ? "mp4" : extension);
    item.stream_id = make.id();
    item.rating = make.text(fields, kRating);
    item.year = make.year(fields, kYear);
  };
  return collect_items(std::move(answer), text, keys, make, fill);
}

std::vector<Item> collect_series_items(std::string answer, const CategoryMap& categories, const XtreamClient& client,
                                       TextBlocks& text) {
  enum { kRating = kOwnFields, kPlot, kYear };
  static constexpr std::array<std::string_view, 10> keys = {
      "series_id", "name", "cover", "category_id", "rating", "plot",
      kYearKeys[0], kYearKeys[1], kYearKeys[2], kYearKeys[3]};
  ItemMaker<10> make(ItemKind::Series, "series:", categories, client, "");
  auto fill = [&](ItemViews& item, const EntryFields<10>& fields, uint64_t) {
    item.series_id = make.id();
    item.rating = make.text(fields, kRating);
    item.year = make.year(fields, kYear);
    item.plot = make.text(fields, kPlot);
  };
  return collect_items(std::move(answer), text, keys, make, fill);
}

}  // namespace kerno

#include "xtream/list_reader.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>

#include "catalog/sections.hpp"
#include "json/element_cuts.hpp"
#include "json/stream_reader.hpp"
#include "platform/memory.hpp"
#include "util/parallel.hpp"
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
// however long the list is.
constexpr size_t kRunBytes = size_t{256} << 10;
std::atomic<size_t> run_bytes{kRunBytes};
// Below this, threads cost more than they save.
constexpr size_t kSmallestReadAtOnce = size_t{4} << 20;
constexpr size_t kMostReaders = 8;
// The answer's pages behind the text are given back this many bytes at a time.
constexpr size_t kDiscardStep = size_t{4} << 20;
std::atomic<size_t> readers_asked{0};  // set by tests; 0: the program's own choice

// At most one run per processor is read at once over all three lists, so
// each one's parser index and copy stay in the caches.
std::counting_semaphore<kMostReaders>& runs_at_once() {
  static std::counting_semaphore<kMostReaders> slots(
      static_cast<ptrdiff_t>(std::clamp<size_t>(platform::usable_processors(), 1, kMostReaders)));
  return slots;
}
std::mutex one_document_at_a_time;

// The parser and copy a run is read with: one per run read at once, shared
// by the lists being read, so a load makes few and reuses them warm; let go
// once no list is being read.
struct RunSpace {
  ondemand::parser parser;
  std::unique_ptr<char[]> copy;
  size_t copy_capacity = 0;
};

class RunSpaces {
 public:
  static std::shared_ptr<RunSpaces> shared() {
    static std::mutex lock;
    static std::weak_ptr<RunSpaces> current;
    std::lock_guard hold(lock);
    std::shared_ptr<RunSpaces> spaces = current.lock();
    if (!spaces) {
      spaces = std::make_shared<RunSpaces>();
      current = spaces;
    }
    return spaces;
  }

  std::unique_ptr<RunSpace> take() {
    std::lock_guard hold(lock_);
    if (free_.empty()) return std::make_unique<RunSpace>();
    std::unique_ptr<RunSpace> space = std::move(free_.back());
    free_.pop_back();
    return space;
  }
  void give_back(std::unique_ptr<RunSpace> space) {
    std::lock_guard hold(lock_);
    free_.push_back(std::move(space));
  }

 private:
  std::mutex lock_;
  std::vector<std::unique_ptr<RunSpace>> free_;
};

// The room the answer has; its bytes stay where they are.
size_t keep_with_padding(std::string body, TextBlocks& text) {
  if (body.capacity() < body.size() + simdjson::SIMDJSON_PADDING) body.reserve(body.size() + simdjson::SIMDJSON_PADDING);
  const size_t capacity = body.capacity();
  text.adopt(std::move(body));
  return capacity;
}

// Builds the items of a list's entries in order: an array's elements, or an
// object's member values in key order (a repeated key keeping its last value),
// as `json_entries` gives them. `make_build()` gives one thread's builder;
// entries that are not objects make no item but count in the positions. The
// items' text is written over the answer's bytes already read.
template <size_t N, class MakeBuild>
class ListReader {
  using Build = decltype(std::declval<MakeBuild&>()());

 public:
  ListReader(std::string body, TextBlocks& text, const std::array<std::string_view, N>& keys, MakeBuild& make_build)
      : text_(text),
        keys_(keys),
        make_build_(make_build),
        size_(body.size()),
        capacity_(keep_with_padding(std::move(body), text)),
        data_(const_cast<char*>(text.input().data())),
        discarded_(data_) {}

  std::vector<Item> read() {
    const size_t run = run_bytes.load(std::memory_order_relaxed);
    const size_t readers = readers_at_once();
    std::optional<std::vector<Run>> runs;
    if (readers > 1 && size_ > run) runs = plan_runs(run, readers);
    if (runs) {
      read_runs_at_once(*runs, std::min(readers, runs->size()));
    } else {
      Build build = make_build_();
      build_ = &build;
      ElementCuts cuts(data_, size_);
      if (char* cut = size_ > run ? const_cast<char*>(cuts.next(data_ + run)) : nullptr) {
        read_in_runs(cuts, cut, run);
      } else {
        read_one_document();
      }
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

  // Ends at the comma after it, which the next run begins with.
  struct Run {
    const char* begin = nullptr;
    const char* end = nullptr;
    uint64_t entries_before = 0;
    uint64_t entries = 0;
    std::vector<Item> items;
    size_t text_bytes = 0;
    bool done = false;
  };

  size_t readers_at_once() const {
    const size_t asked = readers_asked.load(std::memory_order_relaxed);
    if (asked != 0) return asked;
    if (size_ < kSmallestReadAtOnce) return 1;
    return std::min(platform::usable_processors(), kMostReaders);
  }

  // The scan means something only for a valid text; an invalid one still fails
  // in some run, since every byte is read.
  std::optional<std::vector<Run>> plan_runs(size_t run, size_t readers) {
    const size_t pieces = std::clamp<size_t>(size_ / run, 1, readers);
    const std::vector<ShallowMark> marks = find_shallow_marks(data_, size_, 1, run, pieces);
    if (marks.size() < 3 || marks.front().byte != '[' || marks.back().byte != ']') return std::nullopt;
    std::vector<Run> runs;
    const char* begin = data_;
    uint64_t entries_before = 0;
    for (size_t i = 1; i + 1 < marks.size(); ++i) {
      const ShallowMark& mark = marks[i];
      if (mark.byte != ',') return std::nullopt;
      if (static_cast<size_t>(mark.at - begin) < run) continue;
      runs.push_back({.begin = begin, .end = mark.at, .entries_before = entries_before,
                      .entries = mark.commas_before + 1 - entries_before});
      entries_before = mark.commas_before + 1;
      begin = mark.at;
    }
    if (runs.empty()) return std::nullopt;
    runs.push_back({.begin = begin, .end = data_ + size_, .entries_before = entries_before,
                    .entries = marks.back().commas_before + 1 - entries_before});
    return runs;
  }

  struct RunReader {
    explicit RunReader(MakeBuild& make_build) : build(make_build()) {}
    Build build;
    TextBlocks spilled;
  };

  // As soon as the runs before it are done, a run's text moves down to follow
  // theirs, so the answer's memory past the text is given back as reading goes.
  void read_runs_at_once(std::vector<Run>& runs, size_t readers) {
    reserve_items(items_, size_);
    std::vector<std::unique_ptr<RunReader>> run_readers;
    for (size_t i = 0; i < readers; ++i) run_readers.push_back(std::make_unique<RunReader>(make_build_));
    const std::shared_ptr<RunSpaces> spaces = RunSpaces::shared();
    // Item lists of runs already joined, to be filled again without fresh memory.
    std::vector<std::vector<Item>> spare_items;
    const char* discarded = data_;
    std::atomic<size_t> next_run{0};
    std::atomic<bool> failed{false};
    std::mutex lock;
    size_t failed_run = SIZE_MAX;
    std::string failure;
    size_t next_to_join = 0;
    bool joining = false;
    auto join_done_runs = [&] {
      std::unique_lock hold(lock);
      if (joining) return;  // the thread joining runs takes this one too
      joining = true;
      while (next_to_join < runs.size() && runs[next_to_join].done) {
        Run& run = runs[next_to_join];
        hold.unlock();
        text_.take_text_of(run.items, run.begin, run.text_bytes);
        items_.insert(items_.end(), std::make_move_iterator(run.items.begin()),
                      std::make_move_iterator(run.items.end()));
        run.items.clear();
        hold.lock();
        spare_items.push_back(std::move(run.items));
        ++next_to_join;
        // A few megabytes at a time: each time costs every thread a flush of its address cache.
        const char* needed = next_to_join < runs.size() ? runs[next_to_join].begin : data_ + size_;
        if (needed - discarded >= static_cast<ptrdiff_t>(kDiscardStep)) {
          text_.discard_before(needed);
          discarded = needed;
        }
      }
      joining = false;
    };
    run_parts(readers, [&](size_t reader) {
      // Runs are taken in order and each one taken is read, so the first run that
      // fails is always among those read.
      while (!failed.load(std::memory_order_relaxed)) {
        runs_at_once().acquire();
        struct Release {
          ~Release() { runs_at_once().release(); }
        } release;
        const size_t r = next_run.fetch_add(1);
        if (r >= runs.size()) return;
        {
          std::lock_guard hold(lock);
          if (!spare_items.empty()) {
            runs[r].items = std::move(spare_items.back());
            spare_items.pop_back();
          }
        }
        std::unique_ptr<RunSpace> space = spaces->take();
        try {
          read_run(*run_readers[reader], *space, runs[r], r == 0, r + 1 == runs.size());
          spaces->give_back(std::move(space));
        } catch (const JsonReadError& error) {
          spaces->give_back(std::move(space));
          std::lock_guard hold(lock);
          if (r < failed_run) {
            failed_run = r;
            failure = error.what();
          }
          failed.store(true);
          return;
        }
        {
          std::lock_guard hold(lock);
          runs[r].done = true;
        }
        join_done_runs();
      }
    });
    if (failed) json_fail(failure);
    for (auto& reader : run_readers) text_.take_blocks(std::move(reader->spilled));
  }

  // From a copy: its first byte and the comma after it are its neighbours' too.
  void read_run(RunReader& reader, RunSpace& space, Run& run, bool first, bool last) {
    const auto bytes = static_cast<size_t>(run.end - run.begin);
    const size_t size = bytes + (last ? 0 : 1);
    if (space.copy_capacity < size + simdjson::SIMDJSON_PADDING) {
      space.copy_capacity = std::max(size + simdjson::SIMDJSON_PADDING, 2 * kRunBytes);
      space.copy = std::make_unique_for_overwrite<char[]>(space.copy_capacity);
    }
    char* copy = space.copy.get();
    std::memcpy(copy, run.begin, bytes);
    if (!first) copy[0] = '[';
    if (!last) copy[bytes] = ']';
    std::memset(copy + size, 0, simdjson::SIMDJSON_PADDING);
    JsonStream stream(copy, size, space.copy_capacity, BigIntegers::AsFloats, &space.parser);
    reader.spilled.write_into(const_cast<char*>(run.begin), const_cast<char*>(run.end));
    ondemand::value root = stream.root();
    ondemand::array array;
    if (auto error = root.get_array().get(array)) json_fail(simdjson::error_message(error));
    run.items.reserve(std::min<size_t>(run.entries, bytes / kSmallestEntry + 1));
    uint64_t position = run.entries_before;
    const uint64_t end = run.entries_before + run.entries;
    for (auto result : array) {
      ondemand::value entry;
      if (auto error = std::move(result).get(entry)) json_fail(simdjson::error_message(error));
      if (++position > end) json_fail("more entries than commas");
      EntryFields<N> fields;
      if (read_entry(stream, entry, keys_, fields)) {
        if (std::optional<ItemViews> views = reader.build(fields, position)) {
          std::optional<Item> item = reader.spilled.add_in_place(*views, run.end);
          run.items.push_back(item ? std::move(*item) : reader.spilled.add(*views));
        }
      }
      stream.forget_strings();
    }
    if (position == run.entries_before) json_fail("a comma without an entry");
    if (position != end) json_fail("fewer entries than commas");
    stream.expect_end();
    run.text_bytes = reader.spilled.room_taken();
    reader.spilled.write_into(nullptr, nullptr);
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

  uint64_t read_array(JsonStream& stream, ondemand::value& value) {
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
        if (std::optional<ItemViews> views = (*build_)(fields, position_)) {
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
      if (std::optional<ItemViews> views = (*build_)(entries[i].fields, position_)) items_.push_back(text_.add(*views));
    }
  }

  TextBlocks& text_;
  const std::array<std::string_view, N>& keys_;
  MakeBuild& make_build_;
  Build* build_ = nullptr;  // the builder of a reading on this thread
  const size_t size_;
  const size_t capacity_;
  char* const data_;
  const char* discarded_;  // the reader's place when pages were last given back
  std::vector<Item> items_;
  uint64_t position_ = 0;  // entries met so far
};

template <size_t N, class MakeBuild>
std::vector<Item> read_list(std::string body, TextBlocks& text, const std::array<std::string_view, N>& keys,
                            MakeBuild make_build) {
  return ListReader<N, MakeBuild>(std::move(body), text, keys, make_build).read();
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
                                const ItemMaker<N>& maker, Fill fill) {
  return read_list(std::move(answer), text, keys, [&] {
    return [make = maker, &fill](const EntryFields<N>& fields, uint64_t position) mutable -> std::optional<ItemViews> {
      auto item = make.common(fields);
      if (item) fill(make, *item, fields, position);
      return item;
    };
  });
}

}  // namespace

void set_list_run_bytes(size_t bytes, size_t readers_at_once) {
  run_bytes.store(bytes ? bytes : kRunBytes, std::memory_order_relaxed);
  readers_asked.store(readers_at_once, std::memory_order_relaxed);
}

std::vector<Item> collect_live_items(std::string answer, const CategoryMap& categories, const XtreamClient& client,
                                     TextBlocks& text) {
  enum { kNumber = kOwnFields };
  static constexpr std::array<std::string_view, 5> keys = {"stream_id", "name", "stream_icon", "category_id", "num"};
  const ItemMaker<5> maker(ItemKind::Live, "live:", categories, client, "live");
  // The position counts skipped entries: it is the entry's place in the list.
  return collect_items(std::move(answer), text, keys, maker,
                       [](ItemMaker<5>& make, ItemViews& item, const EntryFields<5>& fields, uint64_t position) {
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
  const ItemMaker<10> maker(ItemKind::Movie, "movie:", categories, client, "movie");
  auto fill = [](ItemMaker<10>& make, ItemViews& item, const EntryFields<10>& fields, uint64_t) {
    std::string_view extension = make.text(fields, kExtension);
    item.url = make.url(extension.empty() ? "mp4" : extension);
    item.stream_id = make.id();
    item.rating = make.text(fields, kRating);
    item.year = make.year(fields, kYear);
  };
  return collect_items(std::move(answer), text, keys, maker, fill);
}

std::vector<Item> collect_series_items(std::string answer, const CategoryMap& categories, const XtreamClient& client,
                                       TextBlocks& text) {
  enum { kRating = kOwnFields, kPlot, kYear };
  static constexpr std::array<std::string_view, 10> keys = {
      "series_id", "name", "cover", "category_id", "rating", "plot",
      kYearKeys[0], kYearKeys[1], kYearKeys[2], kYearKeys[3]};
  const ItemMaker<10> maker(ItemKind::Series, "series:", categories, client, "");
  auto fill = [](ItemMaker<10>& make, ItemViews& item, const EntryFields<10>& fields, uint64_t) {
    item.series_id = make.id();
    item.rating = make.text(fields, kRating);
    item.year = make.year(fields, kYear);
    item.plot = make.text(fields, kPlot);
  };
  return collect_items(std::move(answer), text, keys, maker, fill);
}

}  // namespace kerno

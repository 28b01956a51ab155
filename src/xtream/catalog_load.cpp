#include "xtream/catalog_load.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "catalog/sections.hpp"
#include "display/display.hpp"
#include "json/element_cuts.hpp"
#include "json/stream_reader.hpp"
#include "platform/memory.hpp"
#include "text/ascii.hpp"
#include "util/clock.hpp"

namespace kerno {

namespace {

// The members an item builder needs, found in one pass over the entry (a
// repeated key keeps its last value). Providers send a dozen or more members
// per entry and a list can hold a hundred thousand entries, so looking each
// key up separately would dominate the load.
template <size_t N>
struct EntryFields {
  std::array<LenientValue, N> values;

  std::optional<int64_t> number(size_t i) const { return lenient_int(values[i]); }
};

// A member's value for the lenient readings; anything that is neither a
// string nor a number is still read through, to check it.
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

// Reads one entry of a list (at nesting level 2): the members named in
// `keys` into `fields`; false when the entry is not an object.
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

struct SectionKind {
  std::string_view category_action;
  std::string_view list_action;
  size_t step;
  std::string_view one;  // the count's noun for one item, then for any other count
  std::string_view many;
};

constexpr SectionKind kLive{"get_live_categories", "get_live_streams", kLiveStep, "channel", "channels"};
constexpr SectionKind kMovies{"get_vod_categories", "get_vod_streams", kMoviesStep, "movie", "movies"};
constexpr SectionKind kSeries{"get_series_categories", "get_series", kSeriesStep, "series", "series"};

constexpr std::string_view kLoginRefused = "Login failed: the server didn't accept that username and password.";

// Room for one item per entry. A large list's items fill tens of megabytes
// of fresh memory at once, which large pages take with far fewer faults.
// The fewest bytes an entry with an id takes (`{"num":1}` and a comma) bound
// the count from the answer's size; only the pages filled are touched.
constexpr size_t kSmallestEntry = 10;

void reserve_items(std::vector<Item>& items, size_t answer_bytes) {
  items.reserve(answer_bytes / kSmallestEntry + 1);
  platform::advise_large_pages(items.data(), items.capacity() * sizeof(Item));
}

// A list's array is read a run of entries of about this many bytes at a
// time, each run parsed as an array of its own: the parser's index of the
// structure then stays small and in the cache however long the list is, so
// the three lists are read at the same time without adding up such indexes.
constexpr size_t kRunBytes = size_t{256} << 10;
std::mutex one_document_at_a_time;

// Reads a list answer in one pass and builds the items of its entries in
// their order: an array's elements, or an object's member values in key
// order (a repeated key keeping its last value), as `json_entries` gives
// them. `build(fields, position)` gives the views of one object entry's item
// (its position counted from 1 among all entries; the views live until the
// next call); entries that are not objects are skipped but counted. The
// answer is kept in `text`: an array's items have their text written over
// the entries already read, so the answer's memory becomes the items' text.
// Throws JsonReadError when the answer is not valid JSON.
template <size_t N, class Build>
std::vector<Item> read_list(std::string body, TextBlocks& text, const std::array<std::string_view, N>& keys,
                            Build build) {
  if (body.capacity() < body.size() + simdjson::SIMDJSON_PADDING) body.reserve(body.size() + simdjson::SIMDJSON_PADDING);
  const size_t size = body.size();
  const size_t capacity = body.capacity();
  text.adopt(std::move(body));  // the string moves, its bytes stay where they are
  // The blocks own these bytes and write the items' text into them.
  char* const data = const_cast<char*>(text.input().data());
  std::vector<Item> items;
  uint64_t position = 0;

  // The entries of an array, their items' text written before them; gives
  // how many there were. The pages between that text and the reader's place
  // are given back as the reading goes, a few megabytes at a time.
  constexpr size_t kDiscardStep = size_t{4} << 20;
  const char* discarded = data;
  auto read_array = [&](JsonStream& stream, ondemand::value& value) {
    const uint64_t first = position;
    ondemand::array array;
    if (auto error = value.get_array().get(array)) json_fail(simdjson::error_message(error));
    for (auto result : array) {
      ondemand::value entry;
      if (auto error = std::move(result).get(entry)) json_fail(simdjson::error_message(error));
      const char* start = JsonStream::start_of(entry);
      if (start - discarded >= static_cast<ptrdiff_t>(kDiscardStep)) {
        text.discard_before(start);
        discarded = start;
      }
      EntryFields<N> fields;
      ++position;
      if (read_entry(stream, entry, keys, fields)) {
        if (std::optional<ItemViews> views = build(fields, position)) {
          // Everything before the entry has been read, so its text may go there.
          std::optional<Item> item = text.add_in_place(*views, start);
          items.push_back(item ? std::move(*item) : text.add(*views));
        }
      }
      stream.forget_strings();
    }
    return position - first;
  };

  ElementCuts cuts(data, size);
  if (char* cut = const_cast<char*>(cuts.next(data + kRunBytes))) {
    // A long array: each run goes from a comma between entries (read as
    // "[") to the next such comma (read as "]"), the first from the start
    // of the text and the last to its end. The runs hold every byte of the
    // text, so reading them all checks the whole answer; a comma with no
    // entry on one side (as in "[1,]") leaves a run empty.
    reserve_items(items, size);
    ondemand::parser parser;
    char* begin = data;
    while (true) {
      char* end = cut ? cut + 1 : data + size;
      if (cut) *cut = ']';
      JsonStream stream(begin, static_cast<size_t>(end - begin), static_cast<size_t>(data + capacity - begin),
                        BigIntegers::AsFloats, &parser);
      ondemand::value root = stream.root();
      if (read_array(stream, root) == 0) json_fail("a comma without an entry");
      stream.expect_end();
      if (!cut) break;
      *cut = '[';
      begin = cut;
      cut = const_cast<char*>(cuts.next(begin + kRunBytes));
    }
    text.release_unused();
    return items;
  }

  // Short lists, and entries by key, in one document. Reading a long one
  // this way needs an index of about half its size on top of it, so one
  // such list is read at a time.
  std::unique_lock hold(one_document_at_a_time, std::defer_lock);
  if (size > kRunBytes) hold.lock();
  JsonStream stream(data, size, capacity, BigIntegers::AsFloats);
  if (stream.scalar_root()) {
    stream.skip_scalar_root();
    text.release_unused();
    return items;
  }
  ondemand::value root = stream.root();
  ondemand::json_type type;
  if (auto error = root.type().get(type)) json_fail(simdjson::error_message(error));
  reserve_items(items, size);
  if (type == ondemand::json_type::array) {
    read_array(stream, root);
  } else {
    // Entries by key: all are read first (their texts stay in the stream's
    // scratch space and in the answer), then taken in key order.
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
      keyed.is_object = read_entry(stream, member.value(), keys, keyed.fields);
      entries.push_back(keyed);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    for (size_t i = 0; i < entries.size(); ++i) {
      // Of equal keys the last one in the text wins.
      if (i + 1 < entries.size() && entries[i + 1].key == entries[i].key) continue;
      ++position;
      if (!entries[i].is_object) continue;
      if (std::optional<ItemViews> views = build(entries[i].fields, position)) items.push_back(text.add(*views));
    }
  }
  stream.expect_end();
  text.release_unused();
  return items;
}

template <class Collect>
Result<SectionResult> load_section(const XtreamClient& client, LoadProgress& progress, const XtreamFetch& fetch,
                                   const SectionKind& kind, bool strict, Collect collect) {
  auto [names, categories] = xtream_fetch_categories(client, kind.category_action, fetch);
  SectionResult result;
  {
    auto body = xtream_fetch_list_body(client, progress, kind.step, kind.list_action, fetch);
    if (body) {
      TextBlocks text;
      try {
        result.items = collect(std::move(*body), categories, client, text);
        result.text.push_back(std::make_shared<const TextBlocks>(std::move(text)));
      } catch (const JsonReadError&) {
        result.items.clear();
        body = fail(std::string(kUnreadableAnswer));
        progress_set_step_str(progress, kind.step, StepState::Failed, "Not available");
      }
    }
    if (!body && strict) return fail(body.error());
  }  // frees the answer before the next step
  result.categories = std::move(names);
  if (!strict) {
    auto steps = progress_snapshot(progress);
    if (kind.step < steps.size() && steps[kind.step].state == StepState::Failed) return result;
  }
  report_step_count(progress, kind.step, result.items.size(), kind.one, kind.many);
  return result;
}

}  // namespace

const XtreamFetch& http_fetch() {
  static const XtreamFetch fetch = [](const std::string& address, const ByteCallback& on_total,
                                      const ByteCallback& on_bytes) {
    return http_get(address, kJsonByteLimit, kProviderReadTimeout, on_total, on_bytes);
  };
  return fetch;
}

Result<Json> fetch_json(const XtreamFetch& fetch, const std::string& address, const ByteCallback& on_total,
                        const ByteCallback& on_bytes) {
  auto body = fetch(address, on_total, on_bytes);
  if (!body) return fail(body.error());
  return parse_provider_json(std::move(body).value());
}

std::string xtream_action_of(std::string_view address) {
  auto query = address.find('?');
  if (query == std::string_view::npos) return {};
  std::string_view rest = address.substr(query + 1);
  while (!rest.empty()) {
    std::string_view pair = rest.substr(0, rest.find('&'));
    if (pair.starts_with("action=")) return std::string(pair.substr(7));
    if (pair.size() == rest.size()) break;
    rest.remove_prefix(pair.size() + 1);
  }
  return {};
}

XtreamFetch saved_answers_fetch(SavedAnswers answers) {
  struct Shared {
    std::mutex lock;
    SavedAnswers answers;
  };
  auto shared = std::make_shared<Shared>();
  shared->answers = std::move(answers);
  return [shared](const std::string& address, const ByteCallback& on_total,
                  const ByteCallback& on_bytes) -> Result<std::string> {
    std::string body;
    {
      std::lock_guard guard(shared->lock);
      auto found = shared->answers.find(xtream_action_of(address));
      if (found == shared->answers.end()) {
        return fail("Nothing was found at that address (HTTP 404). Check the address with your provider.");
      }
      body = std::move(found->second);
      shared->answers.erase(found);
    }
    on_total(body.size());
    for (uint64_t left = body.size(); left > 0;) {
      uint64_t block = std::min<uint64_t>(left, kReadBlock);
      on_bytes(block);
      left -= block;
    }
    return body;
  };
}

std::pair<std::vector<std::string>, CategoryMap> xtream_fetch_categories(const XtreamClient& client,
                                                                         std::string_view action,
                                                                         const XtreamFetch& fetch) {
  std::pair<std::vector<std::string>, CategoryMap> out;
  auto answer = fetch_json(fetch, xtream_api_url(client, action), no_progress(), no_progress());
  if (!answer) return out;
  for (const Json& value : json_entries(*answer)) {
    std::string name = json_string_field(value, "category_name");
    if (name.empty()) continue;
    out.second[json_string_field(value, "category_id")] = name;
    out.first.push_back(std::move(name));
  }
  return out;
}

Result<std::string> xtream_fetch_list_body(const XtreamClient& client, LoadProgress& progress, size_t step,
                                           std::string_view action, const XtreamFetch& fetch) {
  progress_set_step(progress, step, StepState::Running, std::string());
  ByteCallback on_download_total = [&progress, step](uint64_t total) { progress_set_expected(progress, step, total); };
  ByteCallback on_download_bytes = [&progress, step](uint64_t count) { progress_add_bytes(progress, step, count); };
  auto answer = fetch(xtream_api_url(client, action), on_download_total, on_download_bytes);
  if (!answer) {
    progress_set_step_str(progress, step, StepState::Failed, "Not available");
    return fail(answer.error());
  }
  return answer;
}

void report_step_count(LoadProgress& progress, size_t step, uint64_t count, std::string_view one,
                       std::string_view many) {
  progress_set_step(progress, step, StepState::Done, counted(count, one, many));
}

namespace {

// Every builder's first four members: the id, the name, the picture and the
// category. The builders list their own members after these.
enum CommonField : size_t { kId, kName, kPicture, kCategory, kOwnFields };

// Makes the views of one entry's item after another. What it gives lives in
// buffers it reuses (until its next item), so making an item allocates
// nothing once the first few are made.
template <size_t N>
class ItemMaker {
 public:
  // `stream_kind` is the path word of the stream addresses ("" for none).
  ItemMaker(ItemKind kind, std::string_view key_prefix, const CategoryMap& categories, const XtreamClient& client,
            std::string_view stream_kind)
      : kind_(kind), key_prefix_(key_prefix), categories_(categories) {
    if (!stream_kind.empty()) {
      url_ = xtream_stream_url(client, stream_kind, "", "");
      url_.pop_back();  // the "." before the extension
      url_prefix_ = url_.size();
    }
  }

  // The part every kind fills the same way; none when the entry has no id.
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

  // The year of the first of four consecutive year members that has one.
  std::string_view year(const EntryFields<N>& fields, size_t first) {
    for (size_t i = first; i < first + 4; ++i) {
      std::string_view value = text(fields, i);
      if (starts_with_year(value)) return value.substr(0, 4);
    }
    return {};
  }

  // The stream address of the last entry's id.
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

// The items of a list: the common part of each entry, then the kind's own
// fields by `fill(item, fields, position)`.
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

std::vector<Item> collect_live_items(std::string answer, const CategoryMap& categories, const XtreamClient& client,
                                     TextBlocks& text) {
  enum { kNumber = kOwnFields };
  static constexpr std::array<std::string_view, 5> keys = {"stream_id", "name", "stream_icon", "category_id", "num"};
  ItemMaker<5> make(ItemKind::Live, "live:", categories, client, "live");
  // The position counts skipped entries too: it is the entry's place in the list.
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

Result<SectionResult> xtream_load_live(const XtreamClient& client, LoadProgress& progress, const XtreamFetch& fetch) {
  return load_section(client, progress, fetch, kLive, true, collect_live_items);
}

SectionResult xtream_load_movies(const XtreamClient& client, LoadProgress& progress, const XtreamFetch& fetch) {
  return std::move(load_section(client, progress, fetch, kMovies, false, collect_movie_items)).value();
}

SectionResult xtream_load_series(const XtreamClient& client, LoadProgress& progress, const XtreamFetch& fetch) {
  return std::move(load_section(client, progress, fetch, kSeries, false, collect_series_items)).value();
}

namespace {

// Runs the three section tasks (movies and series on threads of their own,
// live TV on the calling thread) and hands each result to `finish` on the
// thread that produced it. A movie or series task that fails unexpectedly
// leaves its kind empty: nothing escapes its thread.
template <class Finish>
auto run_sections(const XtreamClient& client, LoadProgress& progress, const XtreamFetch& fetch, Finish finish) {
  using Finished = decltype(finish(SectionResult{}));
  struct Out {
    Result<Finished> live = fail(std::string());
    Finished movies{};
    Finished series{};
  } out;
  auto guarded = [&](Finished& slot, SectionResult (*task)(const XtreamClient&, LoadProgress&, const XtreamFetch&)) {
    return [&slot, task, &client, &progress, &fetch, &finish] {
      try {
        slot = finish(task(client, progress, fetch));
      } catch (...) {
        slot = Finished{};
      }
    };
  };
  auto movies_task = guarded(out.movies, xtream_load_movies);
  auto series_task = guarded(out.series, xtream_load_series);
  auto start = [](auto& task) {
    try {
      return std::thread(task);
    } catch (const std::system_error&) {
      return std::thread();  // no thread to be had: the task runs after live TV instead
    }
  };
  std::thread movies_thread = start(movies_task);
  std::thread series_thread = start(series_task);

  std::exception_ptr live_failure;
  try {
    auto live = xtream_load_live(client, progress, fetch);
    if (live) {
      out.live = finish(std::move(live).value());
    } else {
      out.live = fail(live.error());
    }
  } catch (...) {
    live_failure = std::current_exception();
  }
  if (movies_thread.joinable()) {
    movies_thread.join();
  } else {
    movies_task();
  }
  if (series_thread.joinable()) {
    series_thread.join();
  } else {
    series_task();
  }
  if (live_failure) std::rethrow_exception(live_failure);
  return out;
}

// The section of one kind, built on the thread that loaded it.
Section prepared_section(SectionResult result) {
  return build_section(std::move(result.items), result.categories, std::move(result.text));
}

}  // namespace

SectionResults xtream_load_sections_parallel(const XtreamClient& client, LoadProgress& progress,
                                             const XtreamFetch& fetch) {
  auto out = run_sections(client, progress, fetch, [](SectionResult result) { return result; });
  return SectionResults{std::move(out.live), std::move(out.movies), std::move(out.series)};
}

Result<std::pair<Catalog, Account>> xtream_load_playlist(const XtreamClient& client, LoadProgress& progress,
                                                        const XtreamFetch& fetch) {
  auto refuse = [&progress](std::string sentence) -> Result<std::pair<Catalog, Account>> {
    progress_set_step_str(progress, kAccountStep, StepState::Failed, "Not accepted");
    return fail(std::move(sentence));
  };

  progress_set_step_str(progress, kAccountStep, StepState::Running, "Checking…");
  Account account;
  {
    auto login = fetch_json(fetch, xtream_api_url(client, ""), no_progress(), no_progress());
    if (!login) return refuse(login.error());
    Json user_info = login->get("user_info");
    if (!user_info.is_object() || !user_info.contains("auth") || json_int_field(user_info, "auth") != 1) {
      return refuse(std::string(kLoginRefused));
    }
    std::string status = json_string_field(user_info, "status");
    if (status.empty()) {
      status = "Active";
    } else if (!equals_ignoring_ascii_case(status, "active")) {
      return refuse("Your subscription is not active (status: " + status + "). Contact your provider.");
    }
    account.status = std::move(status);
    if (auto expires = json_int_field(user_info, "exp_date"); expires && *expires > 0) account.expires = *expires;
    account.max_connections = json_string_field(user_info, "max_connections");
    account.active_connections = json_string_field(user_info, "active_cons");
  }
  std::string step_text = account.status;
  if (account.expires) {
    std::string until = format_date_utc(*account.expires);
    if (!until.empty()) step_text += " · until " + until;
  }
  progress_set_step(progress, kAccountStep, StepState::Done, std::move(step_text));

  // Each kind's section is built on the thread that loaded it.
  auto sections = run_sections(client, progress, fetch, prepared_section);
  if (!sections.live) return fail(sections.live.error());

  Catalog catalog;
  catalog.live = std::move(sections.live).value();
  catalog.movies = std::move(sections.movies);
  catalog.series = std::move(sections.series);
  catalog.fetched_at = unix_now();
  return std::make_pair(std::move(catalog), std::move(account));
}

}  // namespace kerno

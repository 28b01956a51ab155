// A cache read in parts (its item lists in runs on several threads) against
// the same cache read in one pass: the same catalogue, written back byte for
// byte the same, and the same verdict on a broken one.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "json/element_cuts.hpp"
#include "model/json_form.hpp"
#include "platform/memory.hpp"
#include "support/child_memory.hpp"

namespace kerno {
namespace {

struct ProgramRunSize {
  ~ProgramRunSize() {
    set_cache_run_bytes(0);
    set_cache_run_hook(nullptr);
    allow_wide_scan_kernel(true);
  }
};

Result<CachedCatalog> read_cache(const std::string& text) {
  return read_cached_catalog(platform::InputBuffer::copy_of(text, simdjson::SIMDJSON_PADDING));
}

// Names that hold what the cutting must see through: brackets, commas and
// quotes in strings, escapes, runs of backslashes, text beyond ASCII.
Catalog sample_catalog() {
  const std::vector<std::string> names = {
      "Plain", "a,b],[{c}", R"(quote " and \ backslash)", R"(\\\",\\)", "Ελληνικά ÄÖÜ", "tab\there", "{\"k\":[1,2]}",
      std::string(300, 'x') + "],"};
  Catalog catalog;
  for (uint32_t i = 0; i < 40; ++i) {
    const std::string name = names[i % names.size()] + " " + std::to_string(i);
    catalog.live.items.push_back(make_item({.key = "live:" + std::to_string(i), .kind = ItemKind::Live, .name = name,
                                            .group = "G,]" + std::to_string(i % 3), .url = "http://h/" + std::to_string(i),
                                            .stream_id = i, .number = i}));
    catalog.movies.items.push_back(make_item({.key = "movie:" + std::to_string(i), .kind = ItemKind::Movie,
                                              .name = name, .logo = "http://l/\"" + std::to_string(i),
                                              .stream_id = i, .rating = "7.5", .year = "2001"}));
  }
  catalog.series.items.push_back(make_item({.key = "series:1", .kind = ItemKind::Series, .name = "Only",
                                            .series_id = 1, .plot = "A plot, with [brackets]."}));
  catalog.live.groups = {"G,]0", "G,]1", "G,]2"};
  catalog.live.counts = {14, 13, 13};
  catalog.movies.groups = {"M"};
  catalog.movies.counts = {40};
  catalog.fetched_at = 1700000000;
  return catalog;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(CacheInParts, ReadsAsTheWholeFileReadDoes) {
  ProgramRunSize restore;
  const CacheOwner owner{42, "digest"};
  const std::string written = catalog_to_json(sample_catalog(), &owner);
  const std::string empty = catalog_to_json(Catalog{}, &owner);
  const size_t first_item = written.find("{\"key\":\"live:0\"");
  const size_t second_item = written.find(",{\"key\":\"live:1\"");
  ASSERT_NE(second_item, std::string::npos);
  struct Case {
    const char* what;
    std::string text;
    bool reads;
  };
  const std::vector<Case> cases = {
      {"as written", written, true},
      {"empty lists", empty, true},
      {"white space between items", replaced(written, ",{\"key\":\"live:1\"", " ,\n\t{\"key\":\"live:1\""), true},
      {"white space around the lists", replaced(written, "\"items\":[", "\"items\" :\n [ "), true},
      {"an unknown member holding items", replaced(written, "\"live\":", "\"other\":{\"items\":[1,[2]]},\"live\":"), true},
      {"the list's name escaped", replaced(written, "\"items\":[", "\"it\\u0065ms\":["), true},
      {"a section half an array", replaced(written, "\"series\":{\"items\":", "\"series\":["), false},
      {"a section as an array", replaced(replaced(written, "\"series\":{\"items\":", "\"series\":["),
                                         ",\"groups\":[],\"counts\":[]}", ",[],[]]"),
       true},
      {"the whole file as an array",
       "[{\"items\":[],\"groups\":[],\"counts\":[]},{\"items\":[],\"groups\":[],\"counts\":[]},"
       "{\"items\":[],\"groups\":[],\"counts\":[]},1]",
       true},
      {"a comma with no item", replaced(written, ",{\"key\":\"live:1\"", ",,{\"key\":\"live:1\""), false},
      {"a comma before the end", replaced(written, "}],\"groups\"", "},],\"groups\""), false},
      {"an item without its key", replaced(written, "{\"key\":\"live:1\",", "{"), false},
      {"a broken item in the middle", replaced(written, "\"key\":\"movie:20\"", "\"key\":movie:20\""), false},
      {"a string left open", written.substr(0, second_item) + "\"" + written.substr(second_item), false},
      {"cut short", written.substr(0, written.size() / 2), false},
      {"items in the groups", replaced(written, "\"groups\":[\"G,]0\"", "\"groups\":[{\"key\":\"live:0\"}"), false},
      {"duplicate lists", replaced(written, "\"items\":[", "\"items\":[],\"items\":["), false},
      {"a byte-order mark", "\xEF\xBB\xBF" + written, false},
      {"text after the file", written + "{}", false},
      {"a section without its groups", written.substr(0, first_item) + "]}}", false},
      {"an unknown member after the lists", replaced(written, "\"fetched_at\"", "\"x\":[\"items\",[]],\"fetched_at\""),
       true},
  };
  for (const Case& c : cases) {
    set_cache_run_bytes(SIZE_MAX);
    const auto whole = read_cache(c.text);
    EXPECT_EQ(whole.ok(), c.reads) << c.what << (whole.ok() ? "" : ": " + whole.error());
    for (size_t run_bytes : {1, 13, 300}) {
      // The scan's kernel for wide processors (where this one has it) and the other.
      for (bool wide : {true, false}) {
        set_cache_run_bytes(run_bytes);
        allow_wide_scan_kernel(wide);
        const std::string how = " in runs of " + std::to_string(run_bytes) + (wide ? ", wide" : ", narrow");
        const auto in_parts = read_cache(c.text);
        ASSERT_EQ(in_parts.ok(), whole.ok()) << c.what << how;
        if (!whole.ok()) continue;
        EXPECT_EQ(in_parts->catalog, whole->catalog) << c.what << how;
        EXPECT_EQ(in_parts->owner, whole->owner) << c.what;
        EXPECT_EQ(catalog_to_json(in_parts->catalog, in_parts->owner ? &*in_parts->owner : nullptr),
                  catalog_to_json(whole->catalog, whole->owner ? &*whole->owner : nullptr))
            << c.what << how;
      }
    }
  }
  // The written form does go in parts: its lists' text lies in more blocks.
  set_cache_run_bytes(64);
  const auto in_parts = read_cache(written);
  ASSERT_TRUE(in_parts.ok());
  set_cache_run_bytes(SIZE_MAX);
  const auto whole = read_cache(written);
  ASSERT_TRUE(whole.ok());
  EXPECT_GT(in_parts->catalog.live.text.size(), whole->catalog.live.text.size());
  EXPECT_EQ(in_parts->catalog.live.items.size(), 40u);
}

// A reader that fails otherwise than on the text (here out of memory) stops the others like a JSON error does, and
// the read fails whole. On one processor the readers take turns on the caller's thread, so the runs taken after the
// failure are exactly those a reader that was not stopped would take.
TEST(CacheInParts, AnyReadersFailureStopsTheOthers) {
  ProgramRunSize restore;
  const std::string written = catalog_to_json(sample_catalog(), nullptr);
  const testing::ChildRun run = testing::run_in_child([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) return std::string("not confined");
    static std::atomic<size_t> runs_taken{0};
    set_cache_run_bytes(13);
    set_cache_run_hook([](size_t taken) {
      ++runs_taken;
      if (taken == 1) throw std::bad_alloc();
    });
    std::string outcome;
    try {
      const auto read = read_cache(written);
      outcome = read.ok() ? "read" : read.error();
    } catch (const std::bad_alloc&) {
      outcome = "out of memory";
    }
    return outcome + " after " + std::to_string(runs_taken.load()) + " runs";
  });
  EXPECT_EQ(run.outcome, "out of memory after 2 runs");
}

}  // namespace
}  // namespace kerno

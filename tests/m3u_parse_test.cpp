/*
 * Checks that parse_m3u turns playlist text into a Catalog with the right kinds, names, groups,
 * logos, years, per-kind numbers and dropped duplicates. Seen and all_items flatten a catalogue
 * into comparable records, so each table case can compare every item at once. Later tests check
 * years taken from names, group and search-name building, and that large inputs read in parts give
 * the same result as one pass. The last tests feed the same bytes through decoded text, a file
 * buffer and a download reader, expecting equal catalogues and equal counts of lines too long to
 * use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "catalog/sections.hpp"
#include "m3u/m3u.hpp"
#include "util/clock.hpp"

namespace kerno {
namespace {

// The fields parse_m3u decides, for comparing whole items at once.
struct Seen {
  // The seven fields parse_m3u sets; the defaulted == compares them all, so a table case fails on
  // any one.
  ItemKind kind;
  std::string name;
  std::string group;
  std::string logo;
  std::string url;
  std::string year;
  uint32_t number;
  bool operator==(const Seen&) const = default;
};

// Lets gtest print a mismatched Seen in full rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{" << item_kind_name(s.kind) << " name=" << s.name << " group=" << s.group << " logo=" << s.logo
             << " url=" << s.url << " year=" << s.year << " #" << s.number << "}";
}

// Walks live, then movies, then series, in the same order as ParseCase.items. Along the way it
// checks that every M3U item is keyed by its address and carries no rating, plot, stream id or
// series id.
std::vector<Seen> all_items(const Catalog& catalog) {
  std::vector<Seen> seen;
  for (const Section* section : {&catalog.live, &catalog.movies, &catalog.series}) {
    for (const Item& item : section->items) {
      EXPECT_EQ(item.key(), item.url());
      EXPECT_TRUE(item.rating().empty() && item.plot().empty() && !item.stream_id() && !item.series_id());
      seen.push_back({item.kind(), std::string(item.name()), std::string(item.group()), std::string(item.logo()),
                      std::string(item.url()), std::string(item.year()), item.number()});
    }
  }
  return seen;
}

// Short names keep the table rows below to one line each.
constexpr ItemKind Live = ItemKind::Live;
constexpr ItemKind Movie = ItemKind::Movie;
constexpr ItemKind Series = ItemKind::Series;

struct ParseCase {
  const char* what;
  std::string text;
  std::vector<Seen> items;  // live, then movies, then series
};

TEST(M3uParse, Table) {
  const std::string u1 = "http://h/live/u/p/1.ts";
  const std::string u2 = "http://h/live/u/p/2.ts";
  // A few traced cases: plain words after an EXTINF drop it, so the item is named from its address
  // stem, 1 from 1.ts, and its group falls back to Uncategorized. A repeated address keeps only
  // its first entry, so B and its group X leave no trace and C is numbered 2. A bare CR does not
  // end a line, so the whole text is one line holding no usable address and nothing is made.
  const ParseCase cases[] = {
      {"empty text", "", {}},
      {"header only", "#EXTM3U\n", {}},
      {"a full entry",
       "#EXTM3U\n#EXTINF:-1 tvg-id=\"x\" tvg-name=\"One\" tvg-logo=\"http://l/1.png\" group-title=\"News\",One HD\n" + u1,
       {{Live, "One HD", "News", "http://l/1.png", u1, "", 1}}},
      {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF#EXTINF:-1,A\n" + u1, {{Live, "A", "Uncategorized", "", u1, "", 1}}},
      {"CR LF lines", "#EXTM3U\r\n#EXTINF:-1 group-title=\"G\",A\r\n" + u1 + "\r\n",
       {{Live, "A", "G", "", u1, "", 1}}},
      {"CR alone does not break lines", "#EXTINF:-1,A\r" + u1 + "\r", {}},
      {"the same address twice leaves no trace",
       "#EXTINF:-1,A\n" + u1 + "\n#EXTINF:-1 group-title=\"X\",B\n" + u1 + "\n#EXTINF:-1,C\n" + u2,
       {{Live, "A", "Uncategorized", "", u1, "", 1}, {Live, "C", "Uncategorized", "", u2, "", 2}}},
      {"the second of two EXTINF lines applies",
       "#EXTINF:-1 group-title=\"G1\" tvg-logo=\"L1\",First\n#EXTINF:-1,Second\n" + u1,
       {{Live, "Second", "Uncategorized", "", u1, "", 1}}},
      {"plain words discard the entry", "#EXTINF:-1 group-title=\"G\",A\nsome words\n" + u1,
       {{Live, "1", "Uncategorized", "", u1, "", 1}}},
      {"option lines keep the entry", "#EXTINF:-1 group-title=\"G\",A\n#EXTVLCOPT:http-user-agent=x\n" + u1,
       {{Live, "A", "G", "", u1, "", 1}}},
      {"EXTGRP sets a missing group", "#EXTINF:-1,A\n#EXTGRP: Sport \n" + u1, {{Live, "A", "Sport", "", u1, "", 1}}},
      {"EXTGRP keeps a given group", "#EXTINF:-1 group-title=\"News\",A\n#EXTGRP:Sport\n" + u1,
       {{Live, "A", "News", "", u1, "", 1}}},
      {"EXTGRP without an entry does nothing", "#EXTGRP:Sport\n" + u1, {{Live, "1", "Uncategorized", "", u1, "", 1}}},
      {"comma inside a quoted value",
       "#EXTINF:-1 tvg-name=\"Foo, Bar\" group-title=\"News\",Foo News\n" + u1,
       {{Live, "Foo News", "News", "", u1, "", 1}}},
      {"tvg-name when there is no title", "#EXTINF:-1 tvg-name=\"Foo, Bar\" group-title=\"News\",\n" + u1,
       {{Live, "Foo, Bar", "News", "", u1, "", 1}}},
      {"keys in capitals count, underscores do not",
       "#EXTINF:-1 GROUP-TITLE=\"Big\",A\n" + u1 + "\n#EXTINF:-1 group_title=\"Low\",B\n" + u2,
       {{Live, "A", "Big", "", u1, "", 1}, {Live, "B", "Uncategorized", "", u2, "", 2}}},
      {"a later logo key wins", "#EXTINF:-1 tvg-logo=\"L1\" logo=\"L2\",A\n" + u1, {{Live, "A", "Uncategorized", "L2", u1, "", 1}}},
      {"values are trimmed", "#EXTINF:-1 group-title=\"  News \u00a0\" tvg-logo=\" L \",  A  \n" + u1,
       {{Live, "A", "News", "L", u1, "", 1}}},
      {"an unclosed quote ends the attributes and hides the title",
       "#EXTINF:-1 group-title=\"G\" tvg-logo=\"L,A\n" + u1, {{Live, "1", "G", "", u1, "", 1}}},
      {"a line that is only #EXTINF", "#EXTINF\n" + u1, {{Live, "1", "Uncategorized", "", u1, "", 1}}},
      {"an address line alone", "http://h/live/u/p/123.ts", {{Live, "123", "Uncategorized", "", "http://h/live/u/p/123.ts", "", 1}}},
      {"indented lines are trimmed", "  #EXTINF:-1,A  \n\t" + u1 + " \n", {{Live, "A", "Uncategorized", "", u1, "", 1}}},
      {"the file extension decides",
       "http://h/movies/My_Film-2019.mkv",
       {{Movie, "My Film 2019", "Uncategorized", "", "http://h/movies/My_Film-2019.mkv", "2019", 1}}},
      {"a series group makes a video file a series",
       "#EXTINF:-1 group-title=\"Séries TV\",\nhttp://h/movies/My_Film-2019.mkv",
       {{Series, "My Film 2019", "Séries TV", "", "http://h/movies/My_Film-2019.mkv", "2019", 1}}},
      {"SÉRIES in capitals is lower-cased first",
       "#EXTINF:-1 group-title=\"SÉRIES\",E\nhttp://h/a.MP4",
       {{Series, "E", "SÉRIES", "", "http://h/a.MP4", "", 1}}},
      {"/movie/ anywhere makes a movie", "#EXTINF:-1,M\nhttp://h/x.ts?path=/Movie/1",
       {{Movie, "M", "Uncategorized", "", "http://h/x.ts?path=/Movie/1", "", 1}}},
      {"/series/ makes a series", "#EXTINF:-1,S\nhttp://h/series/u/p/9.ts",
       {{Series, "S", "Uncategorized", "", "http://h/series/u/p/9.ts", "", 1}}},
      {"an extension after the query does not count", "#EXTINF:-1,L\nhttp://h/play?f=a.mp4",
       {{Live, "L", "Uncategorized", "", "http://h/play?f=a.mp4", "", 1}}},
      {"numbers count per kind",
       "#EXTINF:-1,L1\n" + u1 + "\n#EXTINF:-1,M1\nhttp://h/movie/u/p/5.mp4\n#EXTINF:-1,L2\n" + u2,
       {{Live, "L1", "Uncategorized", "", u1, "", 1},
        {Live, "L2", "Uncategorized", "", u2, "", 2},
        {Movie, "M1", "Uncategorized", "", "http://h/movie/u/p/5.mp4", "", 1}}},
      {"names from addresses",
       "http://h/a/b/\nhttp://h/x/.hidden\nhttp://h/x/a.b.c?q=1#f\nhttp://h/",
       {{Live, "b", "Uncategorized", "", "http://h/a/b/", "", 1},
        {Live, "", "Uncategorized", "", "http://h/x/.hidden", "", 2},
        {Live, "a.b", "Uncategorized", "", "http://h/x/a.b.c?q=1#f", "", 3},
        {Live, "h", "Uncategorized", "", "http://h/", "", 4}}},
      {"lines without :// are not addresses", "#EXTINF:-1,A\nrtmp:/broken\n" + u1, {{Live, "1", "Uncategorized", "", u1, "", 1}}},
  };
  // Each case parses its own text; the label tells which one failed.
  for (const auto& c : cases) {
    Catalog catalog = parse_m3u(c.text);
    EXPECT_EQ(all_items(catalog), c.items) << c.what;
  }
}

// Per these cases a year is a standalone number from 1920 to 2100 in the name, bare or in
// brackets: 1919, 2101 and 12019 are refused, the dotted 2019 is not taken, and of 2021 and 1999
// the earlier is kept.
TEST(M3uParse, YearsFromNames) {
  const struct {
    const char* name;
    const char* year;
  } cases[] = {
      {"Film.2019.1080p", ""}, {"Old Film (1919)", ""}, {"Film [2101]", ""}, {"2020", "2020"},
      {"A 12019 B", ""},       {"Film (2021) 1999", "2021"}, {"[1920]", "1920"}, {"X 2100", "2100"},
  };
  for (const auto& c : cases) {
    // Each name becomes an EXTINF title above a .ts address, so the item is live.
    Catalog catalog = parse_m3u(std::string("#EXTINF:-1,") + c.name + "\nhttp://h/1.ts");
    ASSERT_EQ(catalog.live.items.size(), 1u) << c.name;
    EXPECT_EQ(catalog.live.items[0].year(), c.year) << c.name;
  }
}

TEST(M3uParse, SectionsAreBuiltAndSearchNamesFilled) {
  // Taken before parsing, this and a second reading after it bracket fetched_at.
  int64_t before = unix_now();
  Catalog catalog = parse_m3u(
      "#EXTM3U\n#EXTINF:-1 group-title=\"Sport\",ΟΔΟΣ Ärzte\nhttp://h/1.ts\n"
      "#EXTINF:-1 group-title=\"News\",B\nhttp://h/2.ts\n"
      "#EXTINF:-1 group-title=\"Sport\",C\nhttp://h/3.ts\n#EXTINF:-1,D\nhttp://h/4.ts\n");
  EXPECT_GE(catalog.fetched_at, before);
  EXPECT_LE(catalog.fetched_at, unix_now());
  // Groups follow their first appearance here, with counts in step: Sport holds two items, the
  // group-less D falls under Uncategorized.
  EXPECT_EQ(catalog.live.groups, (std::vector<std::string>{"Sport", "News", "Uncategorized"}));
  EXPECT_EQ(catalog.live.counts, (std::vector<uint64_t>{2, 1, 1}));
  // The search name is the display name lowered, Greek and umlaut letters included.
  EXPECT_EQ(catalog.live.items[0].search_name(), "οδος ärzte");
  EXPECT_EQ(catalog.live.items[1].search_name(), "b");
  EXPECT_TRUE(catalog.movies.items.empty() && catalog.movies.groups.empty());

  // Even a catalogue with no items is stamped with its fetch time.
  Catalog empty = parse_m3u("#EXTM3U\n");
  EXPECT_GE(empty.fetched_at, before);
  EXPECT_EQ(empty.item_count(), 0u);
}

// Large playlists are read in parts on several threads; the result must be
// the one a single pass gives.
TEST(M3uParse, LargePlaylistReadInPartsKeepsOrderNumbersAndDuplicates) {
  std::string text = "#EXTM3U\n";
  std::string lone_text = "#EXTM3U\n";
  const int entries = 60000;
  for (int i = 0; i < entries; ++i) {
    // Every 7th address repeats an earlier one; every 5th entry is a movie.
    int id = (i % 7 == 6) ? i / 2 : i;
    std::string kind = (i % 5 == 0) ? "movie" : "live";
    text += "#EXTINF:-1 tvg-logo=\"http://logo.example/" + std::string(40, 'x') + ".png\" group-title=\"G" +
            std::to_string(i % 13) + "\",Name " + std::to_string(i) + "\n#EXTVLCOPT:x=y\nhttp://h/" + kind +
            "/u/p/" + std::to_string(id) + ".ts\n";
  }
  ASSERT_GT(text.size(), 8u << 20);  // large enough to be read in parts
  Catalog catalog = parse_m3u(text);

  std::set<std::string> urls;
  uint32_t live = 0, movies = 0;
  for (const Section* section : {&catalog.live, &catalog.movies}) {
    for (const Item& item : section->items) {
      // Every address is kept once, and numbers run 1, 2, 3 within each kind in section order,
      // with no gaps left by dropped repeats.
      EXPECT_TRUE(urls.emplace(item.url()).second) << item.url();
      EXPECT_EQ(item.number(), item.kind() == ItemKind::Live ? ++live : ++movies);
    }
  }
  // Walk the expected accepted entries in text order.
  std::set<int> ids;
  std::vector<std::string> expected_live_names;
  // Replays the generation in text order: every address made must appear, and a live name is
  // expected only from the first entry with its id. Movie ids need no set, as the kind is part of
  // each address.
  for (int e = 0; e < entries; ++e) {
    int id = (e % 7 == 6) ? e / 2 : e;
    std::string kind = (e % 5 == 0) ? "movie" : "live";
    if (!urls.count("http://h/" + kind + "/u/p/" + std::to_string(id) + ".ts")) ADD_FAILURE() << e;
    if (kind == "live" && ids.insert(id).second) expected_live_names.push_back("Name " + std::to_string(e));
  }
  // The movie groups and counts must be what build_section gives for the same items.
  EXPECT_EQ(catalog.movies, build_section(catalog.movies.items, {}));
  std::vector<std::string> live_names;
  for (const Item& item : catalog.live.items) live_names.emplace_back(item.name());
  // Equal name lists show that the parts were joined in text order and that the first of each
  // repeated address won.
  EXPECT_EQ(live_names, expected_live_names);
}

}  // namespace
}  // namespace kerno

namespace kerno {
namespace {

// A playlist read from a file is parsed from its buffer, whose memory becomes
// the items' text (in several parts at once, some items not fitting where
// their lines were): the result must be the one the text gives, groups
// included.
TEST(M3uParse, AFileBufferParsesAsItsText) {
  // Starts with a byte-order mark before the header, so the buffer reader must skip it too.
  std::string text = "\xEF\xBB\xBF#EXTM3U\n";
  for (int i = 0; i < 40000; ++i) {
    std::string kind = (i % 4 == 0) ? "movie" : "live";
    // Every ninth address reuses the id i / 3, making repeats that must be dropped in the same way
    // from both inputs.
    std::string url = "http://h/" + kind + "/u/p/" + std::to_string(i % 9 == 8 ? i / 3 : i) + ".ts\n";
    // Some items take more text than their lines: a bare address (name and
    // group made up), a long title (kept twice, as the search name).
    if (i % 11 == 5) {
      text += url;
      continue;
    }
    // Every thirteenth title is 900 bytes long, so the item's name and search name need more room
    // than its line had.
    std::string title = i % 13 == 7 ? std::string(900, 'T') : "Name " + std::to_string(i);
    text += "#EXTINF:-1 tvg-logo=\"http://logo.example/" + std::string(60, 'x') + ".png\" group-title=\"Group " +
            std::to_string(i % 17) + "\"," + title + (i % 5 == 2 ? "\n#EXTGRP:Other\n" : "\n") + url;
  }
  // Above 6 MiB, so the buffer is parsed in parts at once.
  ASSERT_GT(text.size(), 6u << 20);
  // A first part that holds no item at all.
  std::string comments_first = "#EXTM3U\n";
  // 400,000 comment lines fill the opening bytes, so the first part holds no entry at all.
  for (int i = 0; i < 400000; ++i) comments_first += "# comment " + std::to_string(i) + "\n";
  const struct {
    std::string bytes;
    // 18 live groups: the 17 Group values plus Uncategorized for bare addresses. The EXTGRP lines
    // add none, since every such entry has a group already. The second case adds a group whose
    // name holds a byte that is not UTF-8; the third ends on such a stray byte.
    size_t live_groups;
  } cases[] = {{text, 18},
               {text + "#EXTINF:-1 group-title=\"Caf\xE9\",Ch\xE9\nhttp://h/x.ts\n", 19},
               {comments_first + text.substr(text.find("#EXTINF")) + "\xE9", 18}};
  for (const auto& [bytes, live_groups] : cases) {
    // The buffer path reads the raw bytes while the text path reads them lossily decoded; both
    // must agree.
    Catalog from_buffer = parse_m3u(platform::InputBuffer::copy_of(bytes, 0));
    Catalog from_text = parse_m3u(decode_utf8_lossy(bytes));
    // The two parses stamp their own clock readings, so one is copied over before whole catalogues
    // are compared.
    from_text.fetched_at = from_buffer.fetched_at;
    EXPECT_EQ(from_buffer, from_text);
    EXPECT_EQ(from_buffer.live.groups.size(), live_groups);
  }
}

}  // namespace
}  // namespace kerno

namespace kerno {
namespace {

// A text as the failure messages show it: long ones by their start and size.
std::string shown(std::string_view text) {
  // Up to 40 bytes a text is shown whole; longer ones show their first 12 bytes and their size.
  if (text.size() <= 40) return std::string(text);
  return std::string(text.substr(0, 12)) + "…(" + std::to_string(text.size()) + " bytes)";
}

// One string per item, name, group, address and number, so a failing case prints readably even
// with very long lines.
std::vector<std::string> shown_items(const Catalog& catalog) {
  std::vector<std::string> seen;
  for (const Section* section : {&catalog.live, &catalog.movies, &catalog.series}) {
    for (const Item& item : section->items) {
      seen.push_back(shown(item.name()) + " | " + shown(item.group()) + " | " + shown(item.url()) + " #" +
                     std::to_string(item.number()));
    }
  }
  return seen;
}

// A line longer than kLongestM3uLine (white space around it not counted)
// makes no item: an "#EXTINF" line or an address line drops its entry (and
// counts it), any other line is ignored. The file and download readers, which
// fix ill-formed UTF-8 themselves and do not decode such lines whole, give
// what the text gives.
TEST(M3uParse, LinesTooLongToUseAreSkipped) {
  constexpr size_t kMost = kLongestM3uLine;
  const std::string u1 = "http://h/live/u/p/1.ts";
  const std::string u2 = "http://h/live/u/p/2.ts";
  auto address = [](size_t size) { return "http://h/" + std::string(size - 9, 'a'); };
  auto title = [](size_t line_size) { return std::string(line_size - 11, 'T'); };  // after "#EXTINF:-1,"
  const std::string most = address(kMost);
  // An address alone is named from its last path part, the run of a characters, shortened here as
  // the messages show it.
  const std::string item_most = shown(std::string(kMost - 9, 'a')) + " | Uncategorized | " + shown(most) + " #1";
  const std::string item_u1 = "A | Uncategorized | " + u1 + " #1";
  const std::string item_u2 = "B | Uncategorized | " + u2 + " #2";
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> items;
    size_t too_long;  // entries dropped for a line too long
  } cases[] = {
      {"an address of the longest length", most + "\n", {item_most}, 0},
      {"an address a byte longer", address(kMost + 1) + "\n#EXTINF:-1,A\n" + u1, {item_u1}, 1},
      {"an address a byte shorter", address(kMost - 1),
       {shown(std::string(kMost - 10, 'a')) + " | Uncategorized | " + shown(address(kMost - 1)) + " #1"}, 0},
      {"white space around an address does not count", " \t" + most + " \r\n", {item_most}, 0},
      {"an address a byte longer takes its entry with it",
       "#EXTINF:-1 group-title=\"G\",X\n" + address(kMost + 1) + "\n" + u1, {"1 | Uncategorized | " + u1 + " #1"}, 1},
      {"an entry line of the longest length",
       "#EXTINF:-1," + title(kMost) + "\n" + u1,
       {shown(title(kMost)) + " | Uncategorized | " + u1 + " #1"}, 0},
      {"an entry line a byte longer drops the entry and its address, which stays free",
       "#EXTINF:-1," + title(kMost + 1) + "\n#EXTVLCOPT:x=y\n" + u1 + "\n#EXTINF:-1,A\n" + u1 + "\n#EXTINF:-1,B\n" + u2,
       {item_u1, item_u2}, 1},
      {"a later entry line replaces a dropped one",
       "#EXTINF:-1," + title(kMost + 1) + "\n#EXTINF:-1,A\n" + u1, {item_u1}, 1},
      {"a dropped entry whose address is too long too counts once",
       "#EXTINF:-1," + title(kMost + 1) + "\n" + address(kMost + 1) + "\n#EXTINF:-1," + title(kMost + 1) + "\n" + u1,
       {}, 2},
      {"a long group line is ignored",
       "#EXTINF:-1,A\n#EXTGRP:" + std::string(kMost, 'g') + "\n" + u1, {item_u1}, 0},
      {"a long comment keeps the entry", "#EXTINF:-1,A\n#" + std::string(kMost, 'c') + "\n" + u1, {item_u1}, 0},
      {"long plain words end the entry, as short ones do",
       "#EXTINF:-1,A\n" + std::string(kMost + 1, 'w') + "\n" + u1, {"1 | Uncategorized | " + u1 + " #1"}, 0},
  };
  for (const auto& c : cases) {
    // 99 is a sentinel: a parse that never wrote the count would leave it there and fail.
    size_t too_long = 99;
    EXPECT_EQ(shown_items(parse_m3u(c.text, &too_long)), c.items) << c.what;
    EXPECT_EQ(too_long, c.too_long) << c.what;
    // Through the readers that own their bytes: the same lines, and then
    // again with byte-order marks before them and a byte that is not UTF-8
    // early in each (a line of the longest length becomes a byte longer,
    // and three once decoded).
    std::string bytes = "\xEF\xBB\xBF\xEF\xBB\xBF";
    // Rebuilds the text line by line after two byte-order marks, inserting a non-UTF-8 byte at
    // offset 9 of every line longer than 9, just past the scheme and host of an address. Every
    // line, the last included, then ends in a newline.
    for (size_t start = 0; start < c.text.size();) {
      size_t end = std::min(c.text.find('\n', start), c.text.size());
      std::string line = c.text.substr(start, end - start);
      if (line.size() > 9) line.insert(9, "\xE9");
      bytes += line + "\n";
      start = end + 1;
    }
    // The plain text and the altered bytes each go through all three readers; their catalogues and
    // too-long counts must match what parsing the decoded text gives.
    for (const std::string& input : {c.text, bytes}) {
      size_t text_too_long = 0, file_too_long = 0, download_too_long = 0;
      Catalog from_text = parse_m3u(decode_utf8_lossy(input), &text_too_long);
      // The buffer is sized first and filled by copying, then moved into the parser, which owns it
      // from then on.
      platform::InputBuffer buffer = platform::InputBuffer::with_size(input.size(), 0);
      std::memcpy(buffer.data(), input.data(), input.size());
      Catalog from_file = parse_m3u(std::move(buffer), &file_too_long);
      Catalog from_download = parse_m3u_bytes(input, &download_too_long);
      // Fetch times differ between parses, so all take the text parse's before the catalogues are
      // compared.
      from_file.fetched_at = from_download.fetched_at = from_text.fetched_at;
      EXPECT_EQ(from_file, from_text) << c.what;
      EXPECT_EQ(from_download, from_text) << c.what;
      EXPECT_EQ(file_too_long, text_too_long) << c.what;
      EXPECT_EQ(download_too_long, text_too_long) << c.what;
    }
  }
}

}  // namespace
}  // namespace kerno

/*
 * Tests the catalogue layer: build_section grouping and counting, Item construction and copying
 * out of shared TextBlocks, search-name folding, substring search with and without a SearchIndex,
 * saved-history walks, and rating parsing, sorting and top-rated selection. Small factories build
 * Items through make_item and set only the fields each test reads. Some tests check literal
 * expectations. Others check one path against a second one, such as the index against the plain
 * scan or sort_by_rating against std::stable_sort, so the two must agree item by item.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>

#include "catalog/search.hpp"
#include "catalog/sections.hpp"
#include "text/text.hpp"

namespace kerno {
namespace {

// Every item it makes has the same key and name, and the kind is always Live, so sections built
// from these differ only by group.
Item in_group(std::string group) {
  return make_item({.key = "k", .kind = ItemKind::Live, .name = "n", .group = std::move(group)});
}

// The name doubles as the key, so two items with the same name differ only by group and kind; the
// kind defaults to Movie.
Item named(std::string name, std::string group = "", ItemKind kind = ItemKind::Movie) {
  return make_item({.key = name, .kind = kind, .name = name, .group = std::move(group)});
}

// The rating string doubles as the key and every such item is named "m", so only the rating can
// drive rating_key.
Item rated(std::string rating) { return make_item({.key = rating, .kind = ItemKind::Movie, .name = "m", .rating = rating}); }

// Per the cases, provider categories come first in their given order, but only if some item uses
// them: X is dropped, and a repeated category is listed twice, each time with the full count.
// Groups no category names follow in order of first appearance. Matching is case-sensitive, and
// the empty string is a group.
TEST(Sections, GroupsFollowProviderOrderThenFirstAppearance) {
  // counts[i] is the number of items whose group equals groups[i].
  struct Case {
    std::vector<std::string> item_groups;
    std::vector<std::string> categories;
    std::vector<std::string> groups;
    std::vector<uint64_t> counts;
  } cases[] = {
      {{"B", "A", "B", "C"}, {"C", "X", "B"}, {"C", "B", "A"}, {1, 2, 1}},
      {{"News", "Sport", "News"}, {}, {"News", "Sport"}, {2, 1}},
      {{"A", "A", "A"}, {"A", "A"}, {"A", "A"}, {3, 3}},
      {{"", "x", ""}, {}, {"", "x"}, {2, 1}},
      {{"sports", "Sports"}, {}, {"sports", "Sports"}, {1, 1}},
      {{}, {"A"}, {}, {}},
  };
  for (const auto& c : cases) {
    std::vector<Item> items;
    for (const auto& group : c.item_groups) items.push_back(in_group(group));
    // The categories give the provider's order; no text blocks are passed here.
    Section section = build_section(items, c.categories);
    EXPECT_EQ(section.groups, c.groups);
    EXPECT_EQ(section.counts, c.counts);
    // build_section keeps every item in input order and only describes the grouping.
    EXPECT_EQ(section.items, items);
  }
}

// Lower-casing covers non-ASCII letters, not only ASCII.
TEST(Items, SearchNameIsTheLowerCaseName) {
  EXPECT_EQ(named("ÄRZTE TV").search_name(), "ärzte tv");
  EXPECT_EQ(named("ΟΔΟΣ").search_name(), "οδος");
  // A given search name is kept as given.
  EXPECT_EQ(make_item({.name = "News", .search_name = "x"}).search_name(), "x");
}

// Items added through a TextBlocks read from its storage. The test checks that a copy taken from
// the section stays readable after the section and its blocks are destroyed at the closing brace.
TEST(Items, ACopyOutlivesItsCatalogue) {
  std::optional<Item> kept;
  std::vector<Item> copies;
  {
    auto text = std::make_shared<TextBlocks>();
    std::vector<Item> items;
    // The padding length is i % 90, so item 2999 carries 2999 % 90 = 29 X characters, which the
    // later search-name check relies on.
    for (int i = 0; i < 3000; ++i) {  // more than the first block holds
      std::string name = "Channel " + std::string(static_cast<size_t>(i % 90), 'X') + std::to_string(i);
      items.push_back(text->add({.key = "live:" + std::to_string(i), .name = name, .group = "G", .number = 1}));
    }
    // The blocks are handed to the section so that they live as long as it does.
    Section section = build_section(std::move(items), {}, {text});
    kept = section.items[2999];
    copies = section.items;
    // A section rebuilt from the copies without blocks compares equal, so equality goes by
    // content, not by where the text is stored.
    EXPECT_EQ(section, build_section(copies, {}));
  }
  EXPECT_EQ(kept->key(), "live:2999");
  EXPECT_EQ(kept->search_name(), "channel " + std::string(29, 'x') + "2999");
  EXPECT_EQ(copies[5].name(), "Channel XXXXX5");
  // After the move the optional is still engaged, but the item it holds reads as empty, as the key
  // check below shows.
  Item moved = std::move(*kept);
  EXPECT_EQ(moved.group(), "G");
  EXPECT_EQ(kept->key(), "");
}

// make_item fills search_name itself (the lower-cased name) when none is given, so the expected
// fields need it added before comparing. item_fields and make_item then round-trip to an equal
// item.
TEST(Items, FieldsRoundTrip) {
  ItemFields fields{.key = "movie:7", .kind = ItemKind::Movie, .name = "Film", .logo = "l", .group = "g", .url = "u",
                    .stream_id = 7, .series_id = 8, .rating = "7.5", .year = "2001", .plot = "p", .number = 3};
  Item item = make_item(fields);
  fields.search_name = "film";
  EXPECT_EQ(item_fields(item), fields);
  EXPECT_EQ(make_item(item_fields(item)), item);
  EXPECT_NE(make_item({.name = "a"}), make_item({.name = "b"}));

  // An address equal to the key is kept once; the item reads and compares as any other.
  const std::string address = "http://h/live/u/p/1.ts";
  // An entry whose key is its own stream address.
  ItemFields m3u{.key = address, .name = "One", .url = address, .number = 1};
  Item shared = make_item(m3u);
  m3u.search_name = "one";
  EXPECT_EQ(item_fields(shared), m3u);
  EXPECT_EQ(Item(shared).url(), address);
  auto text = std::make_shared<TextBlocks>();
  Item in_block = text->add(item_views(m3u));
  EXPECT_EQ(in_block, shared);
  // Both the directly made item and the one stored in the block point url and key at the same
  // bytes, so the address is stored only once.
  EXPECT_EQ(shared.url().data(), shared.key().data());
  EXPECT_EQ(in_block.url().data(), in_block.key().data());
  // Shared storage must not make items equal when only the key matches, nor hide a url that
  // differs.
  EXPECT_NE(make_item({.key = address, .url = ""}), make_item({.key = address, .url = address}));
  EXPECT_NE(make_item({.key = address, .url = address}), make_item({.key = address, .url = address + "x"}));
}

// Items match when the prepared query is a substring of the lower-cased name and, if a group is
// given, the group equals it byte for byte, so "sports" and "Sports HD" fail the "Sports" filter.
TEST(Search, ItemsMatchTheirGroupExactlyAndTheQueryAsSubstring) {
  std::vector<Item> items = {named("BBC NEWS HD", "Sports"), named("News24", "sports"), named("N e w s", "Sports HD"),
                             named("Film", "Sports")};
  using Indices = std::vector<ItemIndex>;
  // prepare_query trims and lower-cases, so "  NEWS " finds the first two items but not the
  // spaced-out "N e w s".
  EXPECT_EQ(matching_item_indices(items, nullptr, prepare_query("  NEWS ")), (Indices{0, 1}));
  // A query made only of Unicode white space prepares to empty and matches every item.
  EXPECT_EQ(matching_item_indices(items, nullptr, prepare_query(" \u3000")), (Indices{0, 1, 2, 3}));
  std::string sports = "Sports";
  // An empty query with a group gives that group's items in order.
  EXPECT_EQ(matching_item_indices(items, &sports, ""), (Indices{0, 3}));
  EXPECT_EQ(matching_item_indices(items, &sports, "news"), (Indices{0}));

  std::vector<std::string> groups = {"Movies", "NEW MOVIES", "Kids"};
  // Group filtering is a case-insensitive substring match and returns positions in the groups
  // list.
  EXPECT_EQ(matching_group_indices(groups, "mov"), (std::vector<size_t>{0, 1}));
  EXPECT_EQ(matching_group_indices(groups, ""), (std::vector<size_t>{0, 1, 2}));
}

// Names and search texts that look the same find each other however they
// were written: composed or decomposed, in either case.
TEST(Search, CanonicallyEquivalentTextIsFoundTheSame) {
  struct Case {
    const char* what;
    std::string composed, decomposed;  // a name
    std::vector<std::string> queries;  // each finds it written either way
  } cases[] = {
      {"Latin with accents", "\u00C7a T\u00E9l\u00E9 \u00C9vasion", "C\u0327a Te\u0301le\u0301 E\u0301vasion",
       {"t\u00E9l\u00E9", "te\u0301le\u0301", "\u00C9VASION", "E\u0301VASION", "\u00E7a"}},
      {"Hangul", "\uD55C\uAD6D \uBC29\uC1A1 \uB274\uC2A4",
       "\u1112\u1161\u11AB\u1100\u116E\u11A8 \u1107\u1161\u11BC\u1109\u1169\u11BC \u1102\u1172\u1109\u1173",
       {"\uB274\uC2A4", "\u1102\u1172\u1109\u1173", "\uBC29\uC1A1 \uB274"}},
      {"Japanese with dakuten", "\u30AC\u30F3\u30C0\u30E0 \u30C1\u30E3\u30F3\u30CD\u30EB",
       "\u30AB\u3099\u30F3\u30BF\u3099\u30E0 \u30C1\u30E3\u30F3\u30CD\u30EB",
       {"\u30AC\u30F3\u30C0\u30E0", "\u30AB\u3099\u30F3\u30BF\u3099\u30E0", "\u30C0\u30E0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The third, unrelated name checks that a query does not simply match everything.
    const std::vector<Item> items = {named(c.composed), named(c.decomposed), named("Other")};
    // Both spellings must fold to one search name, which is what lets a single prepared query find
    // both.
    EXPECT_EQ(items[0].search_name(), items[1].search_name());
    const SearchIndex index = build_search_index(items);
    for (const std::string& typed : c.queries) {
      SCOPED_TRACE(typed);
      const std::string query = prepare_query(typed);
      EXPECT_EQ(matching_item_indices(items, nullptr, query), (std::vector<ItemIndex>{0, 1}));
      // A prebuilt index must give the same positions as the scan.
      EXPECT_EQ(matching_item_indices(items, index, nullptr, query), (std::vector<ItemIndex>{0, 1}));
    }
  }
  // Group names are filtered the same way.
  const std::vector<std::string> groups = {"Actualit\u00E9s", "Actualite\u0301s", "Sport"};
  // An upper-case query with a decomposed accent still finds both spellings of the group.
  EXPECT_EQ(matching_group_indices(groups, prepare_query("ACTUALITE\u0301S")), (std::vector<size_t>{0, 1}));
}

// The one-text index gives what the scan item by item gives: matches at a
// name's start and end, one entry per item however often it matches, names
// holding a NUL, a group filter, and no match across two names.
TEST(Search, TheIndexFindsWhatTheScanFinds) {
  // "ne" and "ws" sit next to each other so that joined index text would spell "news" across them;
  // the list also has an empty name and a name with an embedded NUL.
  std::vector<Item> items = {named("news", "A"),          named("Sky News", "B"),  named("newsnewsnews", "A"),
                             named("", "A"),              named("ne", "B"),        named("ws", "A"),
                             named(std::string("a\0news", 6), "A"), named("Ärzte İstanbul", "B"), named("x news", "A")};
  const SearchIndex index = build_search_index(items);
  // covers tells whether the index was built for exactly this vector; the comparisons below mean
  // something only if it was.
  ASSERT_TRUE(index.covers(items));
  std::string group_a = "A";
  // Each query is checked against the plain scan, with and without the group filter, rather than
  // against fixed answers.
  for (const char* typed : {"news", "ne", "ws", "s", "x", "new", "ewsn", "ärzte", "i̇stanbul", "zzz", "a"}) {
    const std::string query = prepare_query(typed);
    EXPECT_EQ(matching_item_indices(items, index, nullptr, query), matching_item_indices(items, nullptr, query))
        << typed;
    EXPECT_EQ(matching_item_indices(items, index, &group_a, query), matching_item_indices(items, &group_a, query))
        << typed;
  }
  // "news" spans "ne" and "ws" only across the separator: not a match.
  EXPECT_EQ(matching_item_indices(items, index, nullptr, "news"), (std::vector<ItemIndex>{0, 1, 2, 6, 8}));
  // An index of other items is not used.
  std::vector<Item> others = items;
  // A copy with equal contents is not covered.
  EXPECT_FALSE(index.covers(others));
  // The answer still equals what the scan gives: "Sky News" at position 1.
  EXPECT_EQ(matching_item_indices(others, index, nullptr, "sky"), (std::vector<ItemIndex>{1}));
}

// saved_search_next takes entries from cursor onward and yields positions of entries from the
// active playlist whose item matches the query, advancing cursor each time. With no active
// playlist it yields nothing.
TEST(Search, HistoryWalkYieldsPositionsOfTheActivePlaylist) {
  std::vector<Saved> history = {Saved{1, named("a"), 0, ""}, Saved{2, named("b"), 0, ""}, Saved{2, named("c"), 0, ""}};
  auto walk = [&](std::optional<uint64_t> active, std::string_view query) {
    std::vector<size_t> positions;
    size_t cursor = 0;
    while (auto next = saved_search_next(history, active, query, cursor)) positions.push_back(next->first);
    return positions;
  };
  EXPECT_EQ(walk(2, ""), (std::vector<size_t>{1, 2}));
  EXPECT_EQ(walk(2, "c"), (std::vector<size_t>{2}));
  EXPECT_TRUE(walk(std::nullopt, "").empty());

  std::vector<Saved> favorites = {Saved{1, named("m1"), 0, ""}, Saved{1, named("s1", "", ItemKind::Series), 0, ""},
                                  Saved{1, named("m2"), 0, ""}};
  // Entries of other kinds are removed in place; an empty query keeps every entry of the kind, in
  // order.
  filter_saved_by_kind(favorites, ItemKind::Movie, "");
  ASSERT_EQ(favorites.size(), 2u);
  EXPECT_EQ(favorites[0].item.name(), "m1");
  EXPECT_EQ(favorites[1].item.name(), "m2");
}

// Per the cases, rating_key accepts a plain decimal with an optional plus sign, a leading or
// trailing dot, an exponent and surrounding Unicode white space. Comma decimals, hex, infinities,
// NaN, negatives and values that overflow or underflow a float all give 0.
TEST(Search, RatingKeys) {
  struct Case {
    const char* rating;
    float key;
  } cases[] = {
      {"8.5", 8.5f},   {"7.2", 7.2f},  {"7.20", 7.2f}, {" 7.2\u00a0", 7.2f}, {"7,2", 0},   {"N/A", 0},
      {"", 0},         {"-1", 0},      {"0", 0},       {"+5", 5},            {".5", 0.5f}, {"5.", 5},
      {"1e1", 10},     {"1,000", 0},   {"0x10", 0},    {"nan", 0},           {"NaN", 0},   {"abc", 0},
      {"-inf", 0},     {".", 0},       {"1e", 0},      {"nan(1)", 0},        {"inf", 0},   {"INF", 0},
      {"Infinity", 0}, {"+inf", 0},    {"0x1p3", 0},   {"0X10", 0},          {"1e60", 0},  {"1e-60", 0},
      {"9.9e37", 9.9e37f},
  };
  for (const auto& c : cases) EXPECT_EQ(rating_key(rated(c.rating)), c.key) << c.rating;
}

// Unrated items (key 0) sink to the end. Equal keys keep their input order: both "5"s, and also
// the empty and "abc" ratings.
TEST(Search, SortByRatingIsStableHighestFirst) {
  std::vector<Item> items = {rated("5"), rated(""), rated("9"), rated("5"), rated("abc")};
  std::vector<ItemIndex> indices = {0, 1, 2, 3, 4};
  sort_by_rating(indices, items);
  EXPECT_EQ(indices, (std::vector<ItemIndex>{2, 0, 3, 1, 4}));
}

// Many ratings sharing high bytes and ties, in a shuffled order of positions:
// the same order as a stable sort comparing the keys.
TEST(Search, SortByRatingMatchesAStableSortOfTheKeys) {
  std::vector<Item> items;
  // Seeded so every run builds the same items and the same shuffle.
  std::mt19937 random(7);
  const char* odd[] = {"", "N/A", "0", "-3", "1e-60", "9.9e37", "0.001", "10", "100000"};
  for (int i = 0; i < 5000; ++i) {
    if (i % 7 == 0) {
      items.push_back(rated(odd[random() % std::size(odd)]));
    } else {
      // random() % 100 / 10.0 gives 0.0 to 9.9, and the first three characters of to_string keep
      // one decimal: 73 gives "7.300000", which becomes "7.3".
      items.push_back(rated(std::to_string(random() % 100 / 10.0).substr(0, 3)));
    }
  }
  std::vector<ItemIndex> indices(items.size());
  std::iota(indices.begin(), indices.end(), 0);
  std::shuffle(indices.begin(), indices.end(), random);
  // sort_by_rating must place this index among the unrated ones, not fail.
  indices.push_back(static_cast<ItemIndex>(items.size() + 3));  // out of range: key 0
  std::vector<ItemIndex> expected = indices;
  std::stable_sort(expected.begin(), expected.end(), [&](ItemIndex a, ItemIndex b) {
    // The reference gives positions past the end the same key 0.
    auto key = [&](ItemIndex i) { return i < items.size() ? rating_key(items[i]) : 0.0f; };
    return key(a) > key(b);
  });
  sort_by_rating(indices, items);
  EXPECT_EQ(indices, expected);
}

// Per the cases, top_rated_indices keeps at most 18 positions, highest first, with ties in input
// order. When nothing is rated it gives the first 18 items.
TEST(Search, TopRated) {
  Section unrated;
  for (int i = 0; i < 30; ++i) unrated.items.push_back(rated("N/A"));
  std::vector<ItemIndex> top = top_rated_indices(unrated);
  ASSERT_EQ(top.size(), 18u);
  EXPECT_EQ(top.front(), 0u);
  EXPECT_EQ(top.back(), 17u);

  Section few;
  few.items = {rated(""), rated("3"), rated("x"), rated("9"), rated("6")};
  // Items with key 0 are left out once any item is rated.
  EXPECT_EQ(top_rated_indices(few), (std::vector<ItemIndex>{3, 4, 1}));

  Section ties;
  ties.items = {rated("5"), rated("7"), rated("5"), rated("7.0"), rated(" 7 "), rated("-7")};
  EXPECT_EQ(top_rated_indices(ties), (std::vector<ItemIndex>{1, 3, 4, 0, 2})) << "equal ratings keep their order";

  // Equal to the last one kept is not enough to come in.
  Section level;
  // Item 21 ranks first, then the 5s at positions 0 to 16 fill the other 17 places, so 17 to 20
  // and 22 to 24 stay out although they tie with 16.
  for (int i = 0; i < 25; ++i) level.items.push_back(rated(i == 21 ? "6" : "5"));
  top = top_rated_indices(level);
  ASSERT_EQ(top.size(), 18u);
  EXPECT_EQ(top.front(), 21u);
  EXPECT_EQ(top.back(), 16u);

  Section many;
  // Ratings 1 to 40: the kept ratings run from 40 down to 23, at positions 39 down to 22.
  for (int i = 0; i < 40; ++i) many.items.push_back(rated(std::to_string(i + 1)));
  top = top_rated_indices(many);
  ASSERT_EQ(top.size(), 18u);
  EXPECT_EQ(top.front(), 39u);
  EXPECT_EQ(top.back(), 22u);

  // An empty section gives an empty list, not a fallback.
  EXPECT_TRUE(top_rated_indices(Section{}).empty());
}

}  // namespace
}  // namespace kerno

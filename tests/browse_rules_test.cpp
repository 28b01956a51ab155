// The browse pages' rules that need no window.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "app/browse_rules.hpp"

namespace kerno {
namespace {

// Each key serves as the item's key and its name. Groups and counts pass through as given, so a
// test can give fewer counts than groups.
Section section_of(std::vector<std::string> keys, std::vector<std::string> groups = {},
                   std::vector<uint64_t> counts = {}) {
  Section section;
  for (std::string& key : keys) section.items.push_back(make_item(ItemFields{.key = key, .name = key}));
  section.groups = std::move(groups);
  section.counts = std::move(counts);
  return section;
}

TEST(GridMetrics, ColumnsCardsAndRows) {
  struct Case {
    float width;
    size_t count;
    size_t columns;
    float card;
    size_t rows;
  };
  // The cases fit cards at least 150 px wide with 18 px gaps. At 1000 px, six columns leave five
  // gaps, giving (1000 - 90) / 6 ≈ 151.7 px per card, while seven would fall below 150. The column
  // count does not depend on the item count; zero items still get 12 columns at 2000 px. Rows
  // round up: five cards in two columns take three rows. A lone column is capped at 210 px. A
  // width of zero, a negative width or NaN all give one column of 1 px cards.
  const Case cases[] = {
      {318.0f, 5, 2, 150.0f, 3},
      {100.0f, 1, 1, 100.0f, 1},
      {1000.0f, 13, 6, (1000.0f - 5 * 18.0f) / 6, 3},
      {2000.0f, 0, 12, (2000.0f - 11 * 18.0f) / 12, 0},
      {300.0f, 3, 1, 210.0f, 3},     // capped: the row leaves space at the right
      {0.0f, 2, 1, 1.0f, 2},         // a tiny window still gets cards a pixel wide
      {-40.0f, 2, 1, 1.0f, 2},
      {std::numeric_limits<float>::quiet_NaN(), 3, 1, 1.0f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const GridMetrics grid = grid_metrics(c.width, c.count);
    EXPECT_EQ(grid.columns, c.columns);
    EXPECT_FLOAT_EQ(grid.card_width, c.card);
    // Card height is 1.5 times the width plus 48 px.
    EXPECT_FLOAT_EQ(grid.card_height, 1.5f * c.card + 48.0f);
    EXPECT_EQ(grid.rows, c.rows);
  }
  // The height rule in numbers: 1.5 × 150 + 48 = 273.
  EXPECT_FLOAT_EQ(grid_metrics(318.0f, 1).card_height, 273.0f);
}

TEST(GridMetrics, LayoutWidthDoesNotFlipWithTheScrollBar) {
  // Six cards in 740 px: two rows of 305.25 + 18 px = 646.5 px at full width.
  // One 14 px scroll bar narrower they take two rows of 300 + 18 = 636 px.
  EXPECT_FLOAT_EQ(grid_layout_width(740.0f, 700.0f, 6, 14.0f), 740.0f);  // fits: no bar
  EXPECT_FLOAT_EQ(grid_layout_width(740.0f, 400.0f, 6, 14.0f), 726.0f);  // too tall either way
  // Too tall at full width, short enough once narrower: the narrower layout,
  // whether or not the bar shows, so the next frame lays out the same.
  ASSERT_FLOAT_EQ(grid_metrics(726.0f, 6).card_height, 300.0f);
  // A 640 px viewport is below the full-width height but above the 636 px of the narrower layout,
  // so the narrower width is the answer.
  EXPECT_FLOAT_EQ(grid_layout_width(740.0f, 640.0f, 6, 14.0f), 726.0f);
  // With no cards there is nothing to scroll, so the full width stands.
  EXPECT_FLOAT_EQ(grid_layout_width(740.0f, 700.0f, 0, 14.0f), 740.0f);
}

TEST(BrowseColumns, SidePanelsGiveUpWidthBeforeTheChannelList) {
  struct Case {
    float available;
    ItemKind kind;
    float categories, channel_panel, middle;
  };
  const Case cases[] = {
      // 1280 x 740: the list has room for full rows beside the full panels.
      {992.0f, ItemKind::Live, 250.0f, 340.0f, 402.0f},
      // Just enough room for both.
      {926.0f, ItemKind::Live, 250.0f, 340.0f, 336.0f},
      // Narrower: the panels give up width alike, the list keeps its width.
      {846.0f, ItemKind::Live, 210.0f, 300.0f, 336.0f},
      // 960 x 600: both panels at their smallest, the list has room for compact rows.
      {672.0f, ItemKind::Live, 160.0f, 250.0f, 262.0f},
      // Smaller still (a display scaled up): only the list narrows.
      {500.0f, ItemKind::Live, 160.0f, 250.0f, 90.0f},
      // Movies and series: the category panel keeps its width while the grid
      // has room for three columns of 150 px cards (486 px and 24 around them)...
      {992.0f, ItemKind::Movie, 250.0f, 0.0f, 742.0f},
      {760.0f, ItemKind::Series, 250.0f, 0.0f, 510.0f},
      // ...then gives up width for them (960 x 600), down to 160 px.
      {672.0f, ItemKind::Movie, 162.0f, 0.0f, 510.0f},
      {600.0f, ItemKind::Series, 160.0f, 0.0f, 440.0f},
      {100.0f, ItemKind::Series, 160.0f, 0.0f, 1.0f},
  };
  // The columns add up to the width given; for example, 846 = 210 + 300 + 336. Live lists keep 336
  // px while both panels shrink by equal amounts, down to 160 and 250 px. After that only the list
  // narrows. Grids keep 510 px (three 150 px cards, two 18 px gaps and 24 px around them) until
  // the category panel reaches 160 px. Only the 100 px case overflows, with the middle held at 1
  // px.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.available);
    const BrowseColumns columns = browse_columns(c.available, c.kind);
    EXPECT_FLOAT_EQ(columns.categories, c.categories);
    EXPECT_FLOAT_EQ(columns.channel_panel, c.channel_panel);
    EXPECT_FLOAT_EQ(columns.middle, c.middle);
  }
  // The list at 960 x 600 holds compact rows with room for 20 characters of a name.
  const float row = browse_columns(672.0f, ItemKind::Live).middle - kChannelListFrame;
  // channel_row_layout returns a reference to one of the two layout constants, so comparing
  // addresses shows which one it picked.
  EXPECT_EQ(&channel_row_layout(row), &kCompactRow);
  EXPECT_GE(kCompactRow.name_width(row), kRowNameRoom);
  EXPECT_EQ(&channel_row_layout(kFullRowWidth), &kFullRow);
  // At kFullRowWidth the full layout leaves exactly kRowNameRoom for the name, the room that the
  // compact row must give at least.
  EXPECT_FLOAT_EQ(kFullRow.name_width(kFullRowWidth), kRowNameRoom);
  // The grid at 960 x 600, with its scroll bar, holds three columns.
  const float grid = browse_columns(672.0f, ItemKind::Movie).middle - kGridFrame;
  // A hundred items make the grid's columns depend on width alone.
  EXPECT_EQ(grid_metrics(grid, 100).columns, kGridLeastColumns);
}

TEST(ListKeys, TheKeyboardRule) {
  // The list shows items 4, 2, 7, 9 of a section of ten; rows are 58 px.
  const Section section = section_of({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
  const std::vector<ItemIndex> list = {4, 2, 7, 9};
  struct Case {
    const char* name;
    std::optional<size_t> selected;
    bool up, down, enter;
    float offset, viewport;
    std::optional<size_t> selected_after;
    std::optional<float> scroll;
    std::optional<ItemIndex> play;
  };
  // selected holds a section index, not a list position: item 7 is at list position 2. With 58 px
  // rows, moving down to 7 puts its bottom at 3 × 58 = 174, so a 100 px viewport asks to scroll to
  // 74. Moving up to 2 at offset 100 puts its top at 58, above the offset, so the scroll goes to
  // 58. A row already in view leaves scroll_request unset. A selection not in the list is kept by
  // enter, which plays nothing. Up replaces it with the list's first item and scrolls to 0.
  const Case cases[] = {
      {"down without selection picks the first", std::nullopt, false, true, false, 0, 300, 4, std::nullopt, {}},
      {"up with a selection not in the list picks the first", 5, true, false, false, 100, 300, 4, 0.0f, {}},
      {"enter without selection does nothing", std::nullopt, false, false, true, 0, 300, std::nullopt, {}, {}},
      {"enter with a selection not in the list does nothing", 5, false, false, true, 0, 300, 5, {}, {}},
      {"enter plays the selected", 7, false, false, true, 0, 300, 7, {}, 7},
      {"down moves one row", 2, false, true, false, 0, 300, 7, std::nullopt, {}},
      {"down past the viewport scrolls to the bottom", 2, false, true, false, 0, 100, 7, 2 * 58.0f + 58.0f - 100.0f, {}},
      {"down on the last stays", 9, false, true, false, 0, 300, 9, std::nullopt, {}},
      {"up on the first stays", 4, true, false, false, 0, 300, 4, std::nullopt, {}},
      {"up above the offset scrolls to the top", 7, true, false, false, 100, 300, 2, 58.0f, {}},
      {"up wins over down", 7, true, true, false, 0, 300, 2, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SectionViewState view;
    view.selected = c.selected;
    view.list_offset = c.offset;
    view.list_viewport = c.viewport;
    const ListKeyOutcome outcome = apply_list_keys(view, section, list, c.up, c.down, c.enter);
    EXPECT_EQ(view.selected, c.selected_after);
    EXPECT_EQ(view.scroll_request, c.scroll);
    EXPECT_EQ(outcome.play, c.play);
    // moved_to is set when the keys changed the selection; selected_key must then name the item at
    // that section index.
    if (outcome.moved_to) {
      EXPECT_EQ(view.selected_key, section.items[*outcome.moved_to].key());
    }
  }
  SectionViewState view;
  // An empty list leaves down nothing to pick: no move and no selection.
  EXPECT_FALSE(apply_list_keys(view, section, {}, false, true, false).moved_to);
  EXPECT_FALSE(view.selected);
}

TEST(Reconcile, ANewCatalogueOfTheSamePlaylist) {
  const Section before = section_of({"a", "b", "c", "d"}, {"News", "Sport"}, {2, 2});
  struct Case {
    const char* name;
    Section after;
    std::optional<std::string> category;
    std::optional<size_t> selected;
  };
  const Case cases[] = {
      {"unchanged", section_of({"a", "b", "c", "d"}, {"News", "Sport"}), "Sport", 2},
      {"the category is gone", section_of({"a", "b", "c", "d"}, {"News"}), std::nullopt, 2},
      {"reordered: the same channel stays selected", section_of({"c", "a", "d", "b"}, {"Sport", "News"}), "Sport", 0},
      {"the channel is gone", section_of({"a", "b", "d"}, {"News", "Sport"}), "Sport", std::nullopt},
      {"fewer channels, the channel moved up", section_of({"c"}, {"Sport"}), "Sport", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SectionViewState view;
    view.category = "Sport";
    view.category_filter = "sp";
    view.list_offset = 40.0f;
    // select_item records both the index and the key, here item 2 with key "c".
    select_item(view, before, 2);
    // The selection is found again by its key in the new section. The category stays only while a
    // group of that name remains. The category filter and the list offset are left as they were.
    reconcile_section_view(view, c.after);
    EXPECT_EQ(view.category, c.category);
    EXPECT_EQ(view.selected, c.selected);
    EXPECT_EQ(view.selected_key.has_value(), c.selected.has_value());
    EXPECT_EQ(view.category_filter, "sp");
    EXPECT_EQ(view.list_offset, 40.0f);
  }

  // A selection made without a key (an index only) is kept while in range.
  SectionViewState view;
  view.selected = 3;
  reconcile_section_view(view, section_of({"x", "y", "z", "w"}));
  EXPECT_EQ(view.selected, 3u);
  // Index 3 is out of range in a three-item section, so the keyless selection is dropped.
  reconcile_section_view(view, section_of({"x", "y", "z"}));
  EXPECT_FALSE(view.selected);
}

TEST(FitViewToList, TheChoiceAndTheScrollFollowTheListShown) {
  // A section of twenty; the list earlier fitted to was all of it, with no search.
  std::vector<std::string> keys;
  for (char c = 'a'; c <= 't'; ++c) keys.emplace_back(1, c);
  const Section section = section_of(keys);
  std::vector<ItemIndex> all(20);
  for (ItemIndex i = 0; i < 20; ++i) all[i] = i;
  // The list last fitted to; the refresh case differs from it only in the third field.
  const ItemListKey before{ItemKind::Live, CategoryScope::Chosen, 1, std::nullopt, ""};
  struct Case {
    const char* name;
    std::optional<ItemListKey> fitted_to;  // none: nothing fitted yet
    ItemListKey key;
    std::vector<ItemIndex> list;
    std::optional<size_t> selected;
    std::optional<size_t> selected_after;
    std::optional<float> scroll;
  };
  auto with = [&](std::optional<std::string> category, std::string query, ItemKind kind = ItemKind::Live) {
    return ItemListKey{kind, CategoryScope::Chosen, 1, std::move(category), std::move(query)};
  };
  // On live lists, a new or changed query chooses the first match and scrolls to the top. A
  // cleared query scrolls to the chosen row, or to the top if nothing is chosen. A new category
  // keeps the chosen item only if it lists it, otherwise choosing the first, and asks for no
  // scroll. Grids scroll to the top for a query and choose nothing. An empty match chooses
  // nothing.
  const Case cases[] = {
      {"a new search shows its list from the top with the first match chosen", before, with({}, "sp"), {17, 3, 9},
       14, 17, 0.0f},
      {"so does a changed one, even when it still lists the chosen channel", with({}, "sp"), with({}, "spo"),
       {17, 3}, 3, 17, 0.0f},
      {"a search typed before the first fit", std::nullopt, with({}, "sp"), {5}, std::nullopt, 5, 0.0f},
      {"a search that matches nothing chooses nothing", before, with({}, "zz"), {}, 14, std::nullopt, 0.0f},
      {"a cleared search shows the chosen channel", with({}, "sp"), with({}, ""), all, 14, 14, shown_row_offset(14)},
      {"a cleared search with nothing chosen shows the top", with({}, "sp"), with({}, ""), all, std::nullopt,
       std::nullopt, 0.0f},
      {"another category without the chosen channel chooses its first", before, with("World", ""), {6, 8}, 14, 6,
       std::nullopt},
      {"another category with the chosen channel keeps it", before, with("World", ""), {6, 14}, 14, 14,
       std::nullopt},
      {"another category with nothing chosen chooses nothing", before, with("World", ""), {6, 8}, std::nullopt,
       std::nullopt, std::nullopt},
      {"a refresh that lost the chosen channel's place keeps the list where it is", before,
       ItemListKey{ItemKind::Live, CategoryScope::Chosen, 2, std::nullopt, ""}, {0, 1, 2}, 14, 0, std::nullopt},
      {"the same list changes nothing", before, before, all, 14, 14, std::nullopt},
      {"the grids scroll to the top for a search and choose nothing",
       with({}, "", ItemKind::Movie), with({}, "sp", ItemKind::Movie), {17, 3}, std::nullopt, std::nullopt, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh view for each case, so only fitted_to and the selection carry in.
    SectionViewState view;
    view.fitted_to = c.fitted_to;
    // select_item stores the key too, which the check on selected_key compares against keys.
    if (c.selected) select_item(view, section, *c.selected);
    fit_view_to_list(view, section, c.key, c.list);
    EXPECT_EQ(view.selected, c.selected_after);
    EXPECT_EQ(view.selected_key.has_value(), c.selected_after.has_value());
    if (c.selected_after) {
      EXPECT_EQ(view.selected_key, keys[*c.selected_after]);
    }
    EXPECT_EQ(view.scroll_request, c.scroll);
    // Recording the key is what lets the second call recognise the same list.
    EXPECT_EQ(view.fitted_to, c.key);
    // Fitted once: the scroll the user makes afterwards is theirs.
    view.scroll_request.reset();
    fit_view_to_list(view, section, c.key, c.list);
    EXPECT_FALSE(view.scroll_request);
  }
}

TEST(KeepRowInView, AShorterListKeepsTheChosenRowThatWasInView) {
  struct Case {
    const char* name;
    size_t position;
    float offset, before, height;
    std::optional<float> offset_after;
  };
  const Case cases[] = {
      // Row 11 (638 to 696 px) at the bottom of a 700 px list.
      {"the row at the bottom stays at the bottom", 11, 0.0f, 700.0f, 560.0f, 696.0f - 560.0f},
      {"a row still in view stays put", 3, 0.0f, 700.0f, 560.0f, std::nullopt},
      {"a row out of view before is left", 20, 0.0f, 700.0f, 560.0f, std::nullopt},
      {"a row cut at the bottom before is left", 12, 0.0f, 700.0f, 560.0f, std::nullopt},
      {"a taller list changes nothing", 11, 0.0f, 700.0f, 800.0f, std::nullopt},
      {"a scrolled list keeps its row", 40, 1900.0f, 500.0f, 400.0f, 41 * 58.0f - 400.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new offset comes back only when the row was fully in view before and is not at the new
    // height. Row 12 ends at 754 px, past 700, so it was already cut and is left. Row 40 spans
    // 2320 to 2378 px inside 1900 to 2400. At 400 px that needs an offset of 2378 - 400 = 1978.
    EXPECT_EQ(offset_keeping_row(c.position, c.offset, c.before, c.height), c.offset_after);
  }
}

TEST(ShowInLiveTv, ScrollOffsetOfAPosition) {
  // The values fit (position - 2) × 58 - 4 px, floored at 0. Position 10 gives 8 × 58 - 4 = 460,
  // and positions up to 2 stay at the top.
  EXPECT_EQ(shown_row_offset(0), 0.0f);
  EXPECT_EQ(shown_row_offset(1), 0.0f);
  EXPECT_EQ(shown_row_offset(2), 0.0f);
  EXPECT_EQ(shown_row_offset(3), 54.0f);
  EXPECT_EQ(shown_row_offset(10), 460.0f);
}

TEST(Categories, CountsAreReadWithinBounds) {
  const Section section = section_of({}, {"A", "B", "C"}, {5, 7});
  // Counts are read by group index; any index past the counts gives 0, whether or not a group
  // exists there.
  EXPECT_EQ(group_count(section, 0), 5u);
  EXPECT_EQ(group_count(section, 1), 7u);
  EXPECT_EQ(group_count(section, 2), 0u);   // the cache held fewer counts than groups
  EXPECT_EQ(group_count(section, 99), 0u);
}

TEST(Categories, TheFilterAppliesOnlyWhileItsFieldIsShown) {
  std::vector<std::string> eight = {"News", "Sport", "Kids", "Music", "Films", "Docs", "Radio", "Local"};
  const Section small = section_of({}, eight);
  // Eight groups get no filter field, so the text is ignored. With nine, the query is trimmed and
  // matched regardless of case, and " SPO " finds Sport and Sports HD.
  EXPECT_EQ(visible_group_indices(small, "spo").size(), 8u);  // no field: nothing hidden
  eight.push_back("Sports HD");
  const Section large = section_of({}, eight);
  EXPECT_EQ(visible_group_indices(large, "  SPO ").size(), 2u);
  EXPECT_EQ(visible_group_indices(large, "").size(), 9u);
}

// Sets TZ to UTC for each test, so clock strings such as "10:00" do not depend on the machine's
// zone.
struct GuideModel : ::testing::Test {
  std::string saved_tz;
  bool had_tz = false;
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) {
      had_tz = true;
      saved_tz = tz;
    }
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  // Puts the earlier TZ back, or unsets it if there was none; tzset makes the C library read it
  // again.
  void TearDown() override {
    if (had_tz) {
      ::setenv("TZ", saved_tz.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
};

// 2026-01-01 10:00:00 UTC.
constexpr int64_t kTen = 1'767'261'600;

// Fields in EpgEntry order: title, description, start, stop.
EpgEntry entry(const char* title, int64_t start, int64_t stop, const char* description = "") {
  return EpgEntry{title, description, start, stop};
}

TEST_F(GuideModel, FromEntriesAndNow) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min(), kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    const char* name;
    std::vector<EpgEntry> entries;
    int64_t now;
    bool on_now;
    std::string times;
    float progress;
    int64_t minutes;
    int64_t changes_at;
    size_t later;
  };
  const std::vector<EpgEntry> eight = {
      entry("A", kTen, kTen + 3600),         entry("B", kTen + 3600, kTen + 7200),
      entry("C", kTen + 7200, kTen + 9000),  entry("D", kTen + 9000, kTen + 9900),
      entry("E", kTen + 9900, kTen + 10800), entry("F", kTen + 10800, kTen + 12600),
      entry("G", kTen + 12600, kTen + 14400), entry("H", kTen + 14400, kTen + 16200)};
  // Minutes left count down in whole minutes but never below 1 while on air: 121 s gives 2, while
  // 59 s and 30 s give 1. When nothing is on air, changes_at is the next entry's start and
  // progress is 0. Entries that have ended before now are skipped. later holds at most five
  // entries after the one shown. Times too far out to format leave the clocks around the separator
  // empty.
  const Case cases[] = {
      {"half way", {entry("A", kTen, kTen + 3600)}, kTen + 1800, true, "10:00 \xE2\x80\x93 11:00", 0.5f, 30,
       kTen + 3600, 0},
      {"starts later: next", {entry("A", kTen + 600, kTen + 3600)}, kTen, false, "10:10 \xE2\x80\x93 11:00", 0, 0,
       kTen + 600, 0},
      {"30 s before the end", {entry("A", kTen, kTen + 3600)}, kTen + 3570, true, "10:00 \xE2\x80\x93 11:00",
       3570.0f / 3600.0f, 1, kTen + 3600, 0},
      {"59 s before the end", {entry("A", kTen, kTen + 3600)}, kTen + 3541, true, "10:00 \xE2\x80\x93 11:00",
       3541.0f / 3600.0f, 1, kTen + 3600, 0},
      {"121 s before the end", {entry("A", kTen, kTen + 3600)}, kTen + 3479, true, "10:00 \xE2\x80\x93 11:00",
       3479.0f / 3600.0f, 2, kTen + 3600, 0},
      {"extreme times", {entry("A", kMin, kMax)}, kTen, true, " \xE2\x80\x93 ", 0.5f, (kMax - kTen) / 60, kMax, 0},
      {"eight entries: five later", eight, kTen + 60, true, "10:00 \xE2\x80\x93 11:00", 60.0f / 3600.0f, 59,
       kTen + 3600, 5},
      // A list fetched a while ago: what has ended since is passed over.
      {"the first has ended: the second on air",
       {entry("Ended", kTen - 3600, kTen), entry("A", kTen, kTen + 3600), entry("B", kTen + 3600, kTen + 7200)},
       kTen + 900, true, "10:00 \xE2\x80\x93 11:00", 0.25f, 45, kTen + 3600, 1},
      {"the first has ended: the second is next",
       {entry("Ended", kTen - 3600, kTen - 60), entry("A", kTen + 60, kTen + 3600)}, kTen, false,
       "10:01 \xE2\x80\x93 11:00", 0, 0, kTen + 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<GuideListing> listing = guide_listing(c.entries, c.now);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->on_now, c.on_now);
    EXPECT_EQ(listing->times, c.times);
    EXPECT_EQ(listing->title, "A");
    EXPECT_FLOAT_EQ(listing->progress, c.progress);
    EXPECT_EQ(listing->minutes_left, c.minutes);
    EXPECT_EQ(listing->changes_at, c.changes_at);
    EXPECT_EQ(listing->later.size(), c.later);
  }
  // At kTen exactly, A is on air; later lists B at 11:00 through F.
  const std::optional<GuideListing> listing = guide_listing(eight, kTen);
  ASSERT_TRUE(listing);
  ASSERT_EQ(listing->later.size(), 5u);
  EXPECT_EQ(listing->later.front().clock, "11:00");
  EXPECT_EQ(listing->later.front().title, "B");
  EXPECT_EQ(listing->later.back().title, "F");
  EXPECT_EQ(minutes_left_text(1), "1 min left");
}

TEST_F(GuideModel, NothingListedOnceEveryEntryHasEnded) {
  const std::vector<std::vector<EpgEntry>> lists = {
      {},
      {entry("A", kTen - 3600, kTen)},
      {entry("No length", kTen, kTen)},
      {entry("End before start", kTen - 60, kTen - 7200)},
  };
  // No listing when nothing is on air or still to come: an empty list, an entry that ended at now,
  // one of zero length, and one that stops before it starts.
  for (const auto& entries : lists) EXPECT_FALSE(guide_listing(entries, kTen)) << entries.size();
}

TEST(GuideOnAir, StartInclusiveStopExclusiveFirstInListOrder) {
  const std::vector<EpgEntry> entries = {entry("First", kTen, kTen + 3600), entry("Second", kTen + 3600, kTen + 7200),
                                         entry("Overlapping", kTen + 3600, kTen + 5400)};
  const struct {
    int64_t now;
    const EpgEntry* on_air;
  } cases[] = {
      {kTen - 1, nullptr},
      {kTen, &entries[0]},
      {kTen + 3599, &entries[0]},
      {kTen + 3600, &entries[1]},
      {kTen + 7200, nullptr},
  };
  // Start counts as on air and stop does not. At kTen + 3600 two entries start, and the first in
  // list order wins. The result points into the vector given.
  for (const auto& c : cases) EXPECT_EQ(on_air_entry(entries, c.now), c.on_air) << c.now - kTen;
}

}  // namespace
}  // namespace kerno

// The browse pages in headless frames: what clicks on rows, stars, categories
// and the channel panel's buttons do to the App.

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "app/browse_rules.hpp"
#include "catalog/sections.hpp"
#include "pages/browse_parts.hpp"
#include "support/app_fakes.hpp"
#include "support/headless_ui.hpp"
#include "support/mark_recorder.hpp"
#include "support/temp_data_dir.hpp"
#include "support/ui_checks.hpp"
#include "support/whole_window.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "ui/central_panel.hpp"
#include "ui/panels.hpp"
#include "widgets/basics.hpp"

namespace kerno {
namespace {

using testing::in_window;

// The child window whose name ends in `/{id}_...`: where a scroll area of the page is.
ImGuiWindow* child_window(std::string_view id) {
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    const std::string_view name = window->Name;
    const auto slash = name.rfind('/');
    if (slash != std::string_view::npos && name.substr(slash + 1).starts_with(std::string(id) + "_") &&
        window->WasActive)
      return window;
  }
  return nullptr;
}

class BrowsePage : public ::testing::Test {
 protected:
  void SetUp() override {
    apply_dark_scheme(ImGui::GetStyle());
    apply_text_styles(ImGui::GetStyle());
    Store store;
    store.playlists = {testing::xtream_playlist(1, "http://127.0.0.1:9")};
    app_ = harness_.start(store);
  }
  void load(Catalog catalog) {
    app_->catalog = std::make_shared<const Catalog>(std::move(catalog));
    ++app_->catalog_generation;
  }
  std::function<void()> page(ItemKind kind) {
    return [this, kind] {
      Intents intents;
      in_window([&] {
        const std::shared_ptr<const Catalog> shown = app_->catalog;
        browse_page(*app_, *images_, *shown, kind, intents);
      });
      intents.apply_to(*app_);
    };
  }
  // The centre of row `row` of the channel list, `x` px from its left.
  ImVec2 row_point(size_t row, float x = 300.0f) {
    ImGuiWindow* list = child_window("channel-list");
    EXPECT_NE(list, nullptr);
    if (!list) return ImVec2(-1, -1);
    return ImVec2(list->Pos.x + x, list->Pos.y + kChannelRowPitch * static_cast<float>(row) + 28.0f - list->Scroll.y);
  }
  void idle(const std::function<void()>& draw) {
    for (int i = 0; i < 30; ++i) ui_.frame(draw);  // past the double-click time
  }

  testing::TempDataDir data_;
  testing::AppHarness harness_;
  std::unique_ptr<App> app_;
  testing::HeadlessUi ui_;
  std::unique_ptr<ImageLoader> images_ = testing::offline_loader();
  // What was played, oldest first, as the history records it.
  std::vector<std::string> played() const {
    std::vector<std::string> keys;
    for (auto entry = app_->store.recent.rbegin(); entry != app_->store.recent.rend(); ++entry)
      keys.push_back(std::string(entry->item.key()));
    return keys;
  }
};

TEST_F(BrowsePage, ClickSelectsDoubleClickPlaysStarFavourites) {
  load(testing::sample_catalog(40, 0, 0));
  const auto draw = page(ItemKind::Live);
  ui_.frame(draw);
  ui_.frame(draw);

  ui_.click(row_point(2), draw);
  const SectionViewState& view = app_->section_views[ItemKind::Live];
  EXPECT_EQ(view.selected, 2u);
  EXPECT_EQ(view.selected_key, "Channel:2");
  EXPECT_TRUE(played().empty());
  EXPECT_EQ(harness_.jobs->count(JobKind::Guide), 1u);  // the panel's guide is on its way

  // A second click within the double-click time plays.
  ui_.press_mouse(true);
  ui_.frame(draw);
  ui_.press_mouse(false);
  ui_.frame(draw);
  EXPECT_EQ(played(), std::vector<std::string>{"Channel:2"});
  EXPECT_EQ(view.selected, 2u);
  idle(draw);

  // The star of row 4 stars channel 4 and leaves the selection alone.
  const ImVec2 row = row_point(4);
  ImGuiWindow* list = child_window("channel-list");
  ASSERT_NE(list, nullptr);
  ui_.click(ImVec2(list->Pos.x + list->ContentRegionRect.GetWidth() - 24.0f, row.y), draw);
  ASSERT_EQ(app_->store.favorites.size(), 1u);
  EXPECT_EQ(app_->store.favorites[0].item.key(), "Channel:4");
  EXPECT_EQ(view.selected, 2u);
  ASSERT_FALSE(app_->toasts.empty());
  EXPECT_EQ(app_->toasts.back().text, "Added \xE2\x80\x9C" "Channel 4\xE2\x80\x9D to favorites");
}

TEST_F(BrowsePage, CategoryClickFiltersAndScrollsToTheTop) {
  load(testing::sample_catalog(300, 0, 0));
  const auto draw = page(ItemKind::Live);
  SectionViewState& view = app_->section_view(ItemKind::Live);
  view.scroll_request = 58.0f * 100;
  ui_.frame(draw);
  ui_.frame(draw);
  ASSERT_NE(child_window("channel-list"), nullptr);
  EXPECT_EQ(child_window("channel-list")->Scroll.y, 5800.0f);  // applied on the first drawing
  EXPECT_FALSE(view.scroll_request);
  EXPECT_EQ(view.list_offset, 5800.0f);
  EXPECT_GT(view.list_viewport, 100.0f);

  // "G1" is the third row (after "All channels" and "G0").
  ImGuiWindow* rows = child_window("category-rows");
  ASSERT_NE(rows, nullptr);
  ui_.click(ImVec2(rows->Pos.x + 60.0f, rows->Pos.y + 2 * 36.0f + 17.0f), draw);
  EXPECT_EQ(view.category, "G1");
  ui_.frame(draw);
  EXPECT_EQ(child_window("channel-list")->Scroll.y, 0.0f);
  EXPECT_EQ(app_->section_items(*app_->catalog, ItemKind::Live, CategoryScope::Chosen)->size(), 100u);

  // The first row now is channel 1, the first of G1.
  ui_.click(row_point(0), draw);
  EXPECT_EQ(view.selected, 1u);
}

TEST_F(BrowsePage, TheChosenRowStaysInViewWhenTheWindowShrinks) {
  load(testing::sample_catalog(300, 0, 0));
  const auto draw = page(ItemKind::Live);
  SectionViewState& view = app_->section_view(ItemKind::Live);
  ImGui::GetIO().DisplaySize = ImVec2(1280.0f, 740.0f);
  ui_.frame(draw);
  ui_.frame(draw);
  // Row 11 chosen, its bottom at the list's bottom.
  select_item(view, app_->catalog->live, 11);
  const float before = std::max(12 * kChannelRowPitch - view.list_viewport, 0.0f);
  view.scroll_request = before;
  const auto row_in_view = [&] {
    ImGuiWindow* list = child_window("channel-list");
    if (!list) return false;
    const float top = 11 * kChannelRowPitch, bottom = top + kChannelRowPitch;
    return top >= list->Scroll.y && bottom <= list->Scroll.y + list->Size.y + 0.5f;
  };
  ui_.frame(draw);
  ui_.frame(draw);
  ASSERT_TRUE(row_in_view());

  ImGui::GetIO().DisplaySize = ImVec2(960.0f, 600.0f);
  for (int i = 0; i < 3; ++i) ui_.frame(draw);
  // Where it was, the row would be below the list's end.
  ASSERT_LT(child_window("channel-list")->Size.y, 12 * kChannelRowPitch - before);
  EXPECT_TRUE(row_in_view());
  EXPECT_EQ(view.selected, 11u);

  // Back to the full size, the row stays where it is, in view.
  const float offset = child_window("channel-list")->Scroll.y;
  ImGui::GetIO().DisplaySize = ImVec2(1280.0f, 740.0f);
  for (int i = 0; i < 3; ++i) ui_.frame(draw);
  EXPECT_TRUE(row_in_view());
  EXPECT_EQ(child_window("channel-list")->Scroll.y, offset);
}

TEST_F(BrowsePage, ProviderTextsAreNeverLabelsOrFormats) {
  Catalog catalog = testing::sample_catalog(12, 0, 0);
  for (Item& item : catalog.live.items) {
    ItemFields fields = item_fields(item);
    fields.name = "50% ##HD %s%n";
    fields.search_name.reset();
    fields.group = "%s ## %n" + fields.group;
    item = make_item(fields);
  }
  for (std::string& group : catalog.live.groups) group = "%s ## %n" + group;
  catalog.live.counts.resize(1);  // a cache with fewer counts than groups
  load(std::move(catalog));
  const auto draw = page(ItemKind::Live);
  ui_.frame(draw);
  ui_.frame(draw);
  // Rows with the same name are still told apart.
  ui_.click(row_point(5), draw);
  EXPECT_EQ(app_->section_views[ItemKind::Live].selected, 5u);
  idle(draw);
  ui_.click(row_point(7), draw);
  EXPECT_EQ(app_->section_views[ItemKind::Live].selected, 7u);
  ui_.frame(draw);
}

TEST_F(BrowsePage, GridSurvivesATinyWindowAndOpensDetails) {
  load(testing::sample_catalog(0, 30, 5));
  const auto draw = page(ItemKind::Movie);
  ImGui::GetIO().DisplaySize = ImVec2(120.0f, 90.0f);
  ui_.frame(draw);
  ui_.frame(draw);
  ImGui::GetIO().DisplaySize = ImVec2(1280.0f, 740.0f);
  ui_.frame(draw);
  ui_.frame(draw);
  ImGuiWindow* grid = child_window("poster-grid");
  ASSERT_NE(grid, nullptr);
  ui_.click(ImVec2(grid->Pos.x + 30.0f, grid->Pos.y + 30.0f), draw);
  ASSERT_TRUE(app_->details_item);
  EXPECT_EQ(app_->details_item->key(), "Movie:0");
}

TEST_F(BrowsePage, TheFilterFieldStandsFourPixelsAboveTheRows) {
  std::vector<Item> items;
  for (int i = 0; i < 24; ++i)
    items.push_back(make_item(ItemFields{.key = "m" + std::to_string(i), .kind = ItemKind::Movie,
                                         .name = "Movie " + std::to_string(i), .group = "G" + std::to_string(i % 12)}));
  Catalog catalog;
  catalog.movies = build_section(std::move(items), {});
  load(std::move(catalog));
  testing::MarkRecorder marks;
  const auto draw = page(ItemKind::Movie);
  ui_.frame(draw);
  ui_.frame(draw);
  ASSERT_TRUE(marks.has("category-filter"));
  ASSERT_TRUE(marks.has("category-all"));
  EXPECT_FLOAT_EQ(marks.rect("category-all").Min.y - marks.rect("category-filter").Max.y, 4.0f);
}

TEST_F(BrowsePage, CardMenusAndTooltipsKeepTheThemesMargins) {
  load(testing::sample_catalog(0, 12, 0));
  testing::MarkRecorder marks;
  const auto draw = page(ItemKind::Movie);
  ui_.frame(draw);
  ui_.frame(draw);
  ASSERT_TRUE(marks.has("card-0"));
  const ImVec2 card = marks.centre("card-0");

  // Hovered long enough, the card shows its name in a tooltip with margins.
  ui_.move_mouse(card);
  for (int i = 0; i < 40; ++i) ui_.frame(draw);
  ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->WasActive);
  EXPECT_EQ(tip->WindowPadding.x, kWindowPadding.x);
  EXPECT_EQ(tip->WindowPadding.y, kWindowPadding.y);

  // The right-click menu: every entry inside its frame, spaced as everywhere.
  ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Right, true);
  ui_.frame(draw);
  ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Right, false);
  for (int i = 0; i < 3; ++i) ui_.frame(draw);
  ASSERT_TRUE(marks.has("menu-card-menu"));
  const ImRect menu = marks.rect("menu-card-menu");
  for (const char* entry : {"menu-play", "menu-details", "menu-favorite", "menu-copy"}) {
    ASSERT_TRUE(marks.has(entry)) << entry;
    EXPECT_TRUE(menu.Contains(marks.rect(entry))) << entry;
  }
  // An entry's highlight takes half the spacing above and below it.
  const float margin = kWindowPadding.y - kItemSpacing.y * 0.5f;
  EXPECT_GE(marks.rect("menu-play").Min.y, menu.Min.y + margin);
  EXPECT_LE(marks.rect("menu-copy").Max.y, menu.Max.y - margin);
  EXPECT_LT(marks.rect("menu-details").Min.y - marks.rect("menu-play").Max.y, 18.0f) << "not the grid's spacing";
}

// Escape closes a row's or a card's menu, and so does a click outside it,
// which does nothing else: the row or card under it is neither selected nor
// opened until a click with the menu closed.
TEST_F(BrowsePage, EscapeOrAClickOutsideClosesAMenuAndDoesNothingElse) {
  load(testing::sample_catalog(10, 10, 0));
  testing::MarkRecorder marks;
  struct Case {
    ItemKind kind;
    const char *opened, *menu, *outside;
  };
  for (const Case& c : {Case{ItemKind::Live, "channel-2", "menu-item-menu", "channel-5"},
                        Case{ItemKind::Movie, "card-0", "menu-card-menu", "card-3"}}) {
    SCOPED_TRACE(c.opened);
    const auto draw = page(c.kind);
    const auto acted = [&] { return app_->section_view(ItemKind::Live).selected || app_->details_item; };
    const auto open_menu = [&] {
      ui_.move_mouse(marks.centre(c.opened));
      ui_.frame(draw);
      ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Right, true);
      ui_.frame(draw);
      ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Right, false);
      for (int i = 0; i < 3; ++i) ui_.frame(draw);
      return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup) && marks.has(c.menu);
    };
    marks.clear();
    idle(draw);
    ASSERT_TRUE(marks.has(c.opened) && marks.has(c.outside));

    ASSERT_TRUE(open_menu());
    ui_.press_key(ImGuiKey_Escape, draw);
    EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup));

    ASSERT_TRUE(open_menu());
    ui_.click(marks.centre(c.outside), draw);
    EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup));
    EXPECT_FALSE(acted());
    idle(draw);
    // With the menu closed, the same click selects or opens.
    ui_.click(marks.centre(c.outside), draw);
    EXPECT_TRUE(acted());
    app_->details_item.reset();
    app_->section_view(ItemKind::Live).selected.reset();
  }
}

// The central panel keeps each page's scroll area from frame to frame, and
// from one catalogue of a playlist to the next; another playlist starts with
// every page at its top, those not shown at the moment too.
TEST_F(BrowsePage, ANewlySelectedPlaylistStartsWithItsPagesAtTheTop) {
  app_->store.playlists.push_back(testing::xtream_playlist(2, "http://127.0.0.1:9"));
  app_->store.active = 1;
  load(testing::sample_catalog(300, 300, 0));
  BrandTextures brand;
  const auto show = [&](ItemKind kind) {
    app_->screen = Screen::browse_of(kind);
    for (int i = 0; i < 3; ++i) {
      ui_.frame([&] {
        Intents intents;
        in_window([&] { central_panel(*app_, *images_, brand, intents); });
        intents.apply_to(*app_);
      });
    }
  };
  struct Area {
    ItemKind kind;
    const char* name;
  };
  const Area areas[] = {{ItemKind::Live, "channel-list"}, {ItemKind::Movie, "poster-grid"}};
  const auto scroll = [&](const Area& area) {
    show(area.kind);
    ImGuiWindow* window = child_window(area.name);
    return window ? window->Scroll.y : -1.0f;
  };
  for (const Area& area : areas) {
    app_->section_view(area.kind).scroll_request = 3000.0f;
    EXPECT_EQ(scroll(area), 3000.0f) << area.name;
  }
  // A new catalogue of the same playlist keeps the places.
  load(testing::sample_catalog(300, 300, 0));
  for (const Area& area : areas) EXPECT_EQ(scroll(area), 3000.0f) << area.name;

  app_->select_playlist(2, LoadFrom::CacheFirst);
  show(ItemKind::Live);  // no catalogue yet: the loading page
  load(testing::sample_catalog(300, 300, 0));
  for (const Area& area : areas) EXPECT_EQ(scroll(area), 0.0f) << area.name;
}

// A category name cut short in the list shows whole under the pointer; a
// name that fits shows no tooltip.
TEST_F(BrowsePage, ACutCategoryNameShowsWholeInATooltip) {
  const std::string long_name = "Documentaries and Nature Channels from Around the World in Full HD";
  std::vector<Item> items;
  for (const std::string& group : {std::string("News"), long_name})
    items.push_back(make_item(ItemFields{.key = group, .kind = ItemKind::Live, .name = group + " channel",
                                         .group = group, .url = "http://tv.test/x"}));
  Catalog catalog;
  catalog.live = build_section(std::move(items), {});
  load(std::move(catalog));
  testing::MarkRecorder marks;
  const auto draw = page(ItemKind::Live);
  idle(draw);
  const auto tooltip_over = [&](const std::string& row) {
    ui_.move_mouse(marks.centre(row));
    for (int i = 0; i < 40; ++i) ui_.frame(draw);
    const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    return tip && tip->Active;
  };
  const size_t news = app_->catalog->live.groups[0] == "News" ? 0 : 1;
  EXPECT_FALSE(tooltip_over("category-" + std::to_string(news)));
  EXPECT_TRUE(tooltip_over("category-" + std::to_string(1 - news)));
}

TEST_F(BrowsePage, ChannelPanelButtons) {
  load(testing::sample_catalog(5, 0, 0));
  select_item(app_->section_view(ItemKind::Live), app_->catalog->live, 3);
  const int64_t now = harness_.clock->unix;
  app_->epg[103] = EpgState{std::vector<EpgEntry>{{"News at ten", "", now - 600, now + 600}}, harness_.clock->instant};
  const auto draw = page(ItemKind::Live);
  ui_.frame(draw);
  ui_.frame(draw);
  EXPECT_TRUE(testing::frame_uses_colour(palette::SUCCESS));  // "ON NOW"
  EXPECT_EQ(harness_.jobs->count(JobKind::Guide), 0u);         // a fresh guide is not fetched again

  testing::MarkRecorder marks;
  ui_.frame(draw);
  ASSERT_TRUE(marks.has("watch-now"));
  ASSERT_TRUE(marks.has("copy-link"));
  const ImVec2 watch_now = marks.centre("watch-now"), copy_link = marks.centre("copy-link");
  ui_.click(watch_now, draw);
  idle(draw);
  EXPECT_EQ(played(), std::vector<std::string>{"Channel:3"});
  EXPECT_TRUE(app_->toasts.empty());

  // "Copy link": the address goes to the clipboard.
  ui_.click(copy_link, draw);
  idle(draw);
  EXPECT_EQ(app_->window_requests.clipboard, app_->catalog->live.items[3].url());
  EXPECT_TRUE(app_->store.favorites.empty());
  ASSERT_EQ(app_->toasts.size(), 1u);
  EXPECT_EQ(app_->toasts[0].text, "Stream link copied");
}

// The whole window drawn at its smallest size and at its first size, with the
// program's fonts: a Live TV row shows its number, its logo and 20 characters
// of its name; the side panels give up width first.
TEST(BrowsePageSizes, LiveTvRowsKeepTwentyCharactersOfTheName) {
  testing::TempDataDir data;
  testing::AppHarness harness;
  std::unique_ptr<App> app = harness.start_with_one_playlist();
  constexpr std::string_view kName = "Discovery Science HD";
  Catalog catalog;
  for (uint32_t i = 0; i < 30; ++i)
    catalog.live.items.push_back(make_item(ItemFields{.key = "live:" + std::to_string(i), .kind = ItemKind::Live,
                                                      .name = std::string(kName) + " " + std::to_string(i),
                                                      .group = "Science", .url = "http://tv.test/x",
                                                      .number = 1000 + i}));
  catalog.live.groups = {"Science"};
  catalog.live.counts = {30};
  app->catalog = std::make_shared<const Catalog>(std::move(catalog));
  app->screen = Screen::browse_of(ItemKind::Live);
  select_item(app->section_view(ItemKind::Live), app->catalog->live, 0);

  testing::WholeWindow window(*app);
  struct Size {
    ImVec2 window;
    float categories, channel_panel;
  };
  for (const Size& size : {Size{{960.0f, 600.0f}, 160.0f, 250.0f}, Size{{1280.0f, 740.0f}, 250.0f, 340.0f}}) {
    SCOPED_TRACE(size.window.x);
    const testing::MarkRecorder& marks = window.draw(size.window);
    ASSERT_TRUE(marks.has("channel-0"));
    ASSERT_TRUE(marks.has("category-all"));
    ASSERT_TRUE(marks.has("watch-now"));
    const ImRect row = marks.rect("channel-0");
    const float name_room = channel_row_layout(row.GetWidth()).name_width(row.GetWidth());
    EXPECT_GE(name_room, text_size(kName, 14.5f).x);
    EXPECT_LE(marks.rect("category-all").Max.x, row.Min.x);
    EXPECT_GE(marks.rect("watch-now").Min.x, row.Max.x);
    EXPECT_LE(marks.rect("watch-now").Max.x, size.window.x);
    // At 1280 x 740 the panels keep their full widths; at 960 x 600 they gave up width first.
    const ImGuiWindow* panel = child_window("channel-panel");
    const ImGuiWindow* categories = child_window("cats");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(categories, nullptr);
    EXPECT_FLOAT_EQ(panel->Size.x, size.channel_panel);
    EXPECT_FLOAT_EQ(categories->Size.x, size.categories);
  }
}

// Movies and Series show three columns of posters or more at every window
// size, the cards between 150 and 210 px wide; at 960 x 600 the category
// panel gives up width for them.
TEST(BrowsePageSizes, PostersStandInThreeColumnsOrMore) {
  testing::TempDataDir data;
  testing::AppHarness harness;
  std::unique_ptr<App> app = harness.start_with_one_playlist();
  app->catalog = std::make_shared<const Catalog>(testing::sample_catalog(0, 40, 40));
  testing::WholeWindow window(*app);
  for (const ItemKind kind : {ItemKind::Movie, ItemKind::Series}) {
    app->screen = Screen::browse_of(kind);
    for (const ImVec2 size : {ImVec2(960.0f, 600.0f), ImVec2(1280.0f, 740.0f)}) {
      SCOPED_TRACE(size.x);
      const testing::MarkRecorder& marks = window.draw(size);
      ASSERT_TRUE(marks.has("card-0"));
      const ImRect first = marks.rect("card-0");
      size_t columns = 0;
      while (marks.has("card-" + std::to_string(columns)) &&
             marks.rect("card-" + std::to_string(columns)).Min.y == first.Min.y)
        ++columns;
      EXPECT_GE(columns, 3u);
      EXPECT_GE(first.GetWidth(), kGridMinCard);
      EXPECT_LE(first.GetWidth(), kGridMaxCard);
      // The last card of the row is whole inside the window.
      EXPECT_LE(marks.rect("card-" + std::to_string(columns - 1)).Max.x, size.x);
      const ImGuiWindow* categories = child_window("cats");
      ASSERT_NE(categories, nullptr);
      EXPECT_GE(categories->Size.x, kCategoryPanelMinWidth);
    }
  }
}

}  // namespace
}  // namespace kerno

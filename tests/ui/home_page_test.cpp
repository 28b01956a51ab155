// The Home page drawn in a headless frame: which saved entries, top-rated
// items and live categories it shows, read from the names it marks.

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string>

#include "catalog/search.hpp"
#include "pages/pages.hpp"
#include "pages/player_status_card.hpp"
#include "support/app_fakes.hpp"
#include "support/headless_ui.hpp"
#include "support/mark_recorder.hpp"
#include "support/temp_data_dir.hpp"
#include "support/two_playlist_app.hpp"
#include "support/ui_checks.hpp"
#include "theme/theme.hpp"

namespace kerno {
namespace {

Saved entry(uint64_t playlist, const std::string& name) {
  return Saved{playlist,
               make_item(ItemFields{.key = "live:" + name, .kind = ItemKind::Live, .name = name,
                                    .url = "http://tv.test/" + name}),
               0, ""};
}

Item movie(const std::string& name, const std::string& rating) {
  return make_item(ItemFields{.key = "movie:" + name, .kind = ItemKind::Movie, .name = name,
                              .url = "http://tv.test/" + name, .rating = rating});
}

TEST(HomePage, EachBlockShowsItsShareOnly) {
  testing::TwoPlaylistApp library;
  App& app = *library.app;
  // Another playlist's entries come first and do not count toward the 14.
  for (int i = 0; i < 5; ++i) app.store.recent.push_back(entry(2, "other" + std::to_string(i)));
  for (int i = 0; i < 20; ++i) app.store.recent.push_back(entry(1, "mine" + std::to_string(i)));
  app.store.favorites = {entry(1, "a"), entry(2, "b"), entry(1, "c")};

  Catalog catalog;
  // Words and infinities are no ratings: the row is the first 18 in order.
  for (int i = 0; i < 25; ++i) catalog.movies.items.push_back(movie("M" + std::to_string(i), i == 3 ? "inf" : "nan"));
  for (int i = 0; i < 40; ++i) {
    catalog.live.groups.push_back("G" + std::to_string(i));
    catalog.live.counts.push_back(static_cast<uint64_t>(i));
  }
  app.top_rated[ItemKind::Movie] = top_rated_indices(catalog.movies);
  app.top_rated[ItemKind::Series] = top_rated_indices(catalog.series);

  testing::HeadlessUi ui;
  apply_dark_scheme(ImGui::GetStyle());
  auto images = testing::offline_loader();
  testing::MarkRecorder marks;
  Intents intents;
  ui.frame([&] { testing::in_window([&] { home_page(app, *images, catalog, intents); }); });

  auto count = [&](const std::string& prefix) {
    size_t found = 0;
    for (const auto& [mark, rect] : marks.all()) found += mark.starts_with(prefix) ? 1 : 0;
    return found;
  };
  EXPECT_EQ(count("recent-row-"), 14u);
  EXPECT_TRUE(marks.has("recent-row-13"));
  EXPECT_EQ(count("fav-row-"), 2u);
  EXPECT_EQ(count("home-top-movie-"), 18u);
  EXPECT_TRUE(marks.has("home-top-movie-M0"));
  EXPECT_TRUE(marks.has("home-top-movie-M17"));
  EXPECT_FALSE(marks.has("home-top-movie-M18"));
  EXPECT_EQ(count("home-top-series-"), 0u);  // an empty section has no row
  EXPECT_EQ(count("home-category-count-"), 30u);  // each chip shows its count
  EXPECT_EQ(count("home-category-") - count("home-category-count-"), 30u);
  EXPECT_TRUE(marks.has("home-series-count-0"));  // the count card stays
}

// A live category whose name is longer than the page: its chip keeps to the
// page, the name cut, the count whole at its end.
TEST(HomePage, ALongCategoryNameIsCutAndItsCountKept) {
  testing::TempDataDir dir;
  testing::AppHarness harness;
  std::unique_ptr<App> app = harness.start_with_one_playlist();
  Catalog catalog;
  std::string long_name;
  for (int i = 0; i < 40; ++i) long_name += "Very long category " + std::to_string(i) + " ";
  catalog.live.groups = {long_name, "News"};
  catalog.live.counts = {1234, 7};

  testing::HeadlessUi ui;
  apply_dark_scheme(ImGui::GetStyle());
  apply_text_styles(ImGui::GetStyle());
  auto images = testing::offline_loader();
  testing::MarkRecorder marks;
  Intents intents;
  for (int i = 0; i < 2; ++i)
    ui.frame([&] { testing::in_window([&] { home_page(*app, *images, catalog, intents); }); });

  ASSERT_TRUE(marks.has("home-category-0"));
  ASSERT_TRUE(marks.has("home-category-count-0-1234"));
  ASSERT_TRUE(marks.has("home-category-count-1-7"));
  const float page_right = ImGui::GetIO().DisplaySize.x;
  const ImRect chip = marks.rect("home-category-0");
  EXPECT_LE(chip.Max.x, page_right);
  EXPECT_GT(chip.GetWidth(), page_right / 2.0f);  // cut to the page, not to nothing
  const ImRect count = marks.rect("home-category-count-0-1234");
  EXPECT_TRUE(chip.Contains(count));
  EXPECT_NEAR(count.Max.x, chip.Max.x - ImGui::GetStyle().FramePadding.x, 1.0f);
  // The short one beside it is as wide as its text.
  EXPECT_LT(marks.rect("home-category-1").GetWidth(), 200.0f);
}

TEST(PlayerStatusCard, TheMarkAndTheLinkStandAtTheMiddleOfTheirNeighbours) {
  testing::TempDataDir dir;
  testing::AppHarness harness;
  std::unique_ptr<App> app = harness.start(Store{});
  app->store.settings.player = PlayerChoice::System;  // never counts as available
  testing::HeadlessUi ui;
  apply_dark_scheme(ImGui::GetStyle());
  apply_text_styles(ImGui::GetStyle());
  testing::MarkRecorder marks;
  // The card's block sizes itself to its content a frame late.
  Intents intents;
  for (int i = 0; i < 3; ++i) {
    ui.frame([&] { testing::in_window([&] { player_status_card(*app, StatusCardShown::WhileNoPlayer, intents); }); });
  }
  for (const char* name : {"no-player-mark", "no-player-block", "download-vlc", "check-players"})
    ASSERT_TRUE(marks.has(name)) << name;
  EXPECT_NEAR(marks.centre("no-player-mark").y, marks.centre("no-player-block").y, 0.5f);
  EXPECT_LT(marks.rect("no-player-mark").Max.x, marks.rect("no-player-block").Min.x);
  EXPECT_NEAR(marks.centre("download-vlc").y, marks.centre("check-players").y, 0.5f);
  EXPECT_LT(marks.rect("download-vlc").Max.x, marks.rect("check-players").Min.x);
}

}  // namespace
}  // namespace kerno

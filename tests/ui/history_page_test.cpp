#include <gtest/gtest.h>

#include "pages/pages.hpp"
#include "store/library.hpp"
#include "support/app_fakes.hpp"
#include "support/headless_ui.hpp"
#include "support/temp_data_dir.hpp"
#include "support/ui_checks.hpp"
#include "theme/theme.hpp"
#include "ui/central_panel.hpp"

namespace kerno {
namespace {

Saved watched(uint64_t playlist, const std::string& name, int64_t at) {
  return Saved{playlist, make_item(ItemFields{.key = "live:" + name, .kind = ItemKind::Live, .name = name,
                                              .url = "http://tv.test/" + name}),
               at, ""};
}

TEST(HistoryPage, TheRemoveMarkOfARowRemovesThatEntryOnly) {
  testing::TempDataDir dir;
  testing::AppHarness harness;
  Store store;
  store.playlists = {testing::xtream_playlist(1, "http://127.0.0.1:9"), testing::xtream_playlist(2, "http://127.0.0.1:9")};
  std::unique_ptr<App> app = harness.start(store);
  app->store.active = 1;
  app->store.recent = {watched(1, "First", 30), watched(2, "Other", 25), watched(1, "Second", 20),
                       watched(1, "Third", 10)};
  app->screen.kind = Screen::Kind::Recent;

  testing::HeadlessUi ui;
  apply_dark_scheme(ImGui::GetStyle());
  auto images = testing::offline_loader();
  BrandTextures brand{};
  LibraryScreens screens;
  install_library_pages(screens, PageContext{*images, brand});
  // Where the rows start, to aim at the second row's remove mark.
  ImVec2 rows_top{};
  float rows_width = 0;
  auto rows = screens.history_rows;
  screens.history_rows = [&](const auto& entries, ImageLoader& loader, auto& removal, auto& replay) {
    rows_top = ImGui::GetCursorScreenPos();
    rows_width = ImGui::GetContentRegionAvail().x;
    rows(entries, loader, removal, replay);
  };
  auto page = [&] { testing::in_window([&] { central_panel(*app, *images, screens); }); };
  ui.frame(page);
  ASSERT_GT(rows_width, 100.0f);

  const float row_step = 64.0f + ImGui::GetStyle().ItemSpacing.y;
  const ImVec2 second_remove(rows_top.x + rows_width - 26.0f, rows_top.y + row_step + 32.0f);
  ui.click(second_remove, page);
  ui.frame(page);

  ASSERT_EQ(app->store.recent.size(), 3u);
  EXPECT_EQ(app->store.recent[0].item.name(), "First");
  EXPECT_EQ(app->store.recent[1].item.name(), "Other");  // another playlist's entry stays
  EXPECT_EQ(app->store.recent[2].item.name(), "Third");
  EXPECT_FALSE(app->now_playing);
  EXPECT_EQ(load_store().recent, app->store.recent);  // saved at once

  // Elsewhere on the row the entry plays again.
  for (int i = 0; i < 30; ++i) ui.frame(page);
  ui.click(ImVec2(rows_top.x + 200.0f, rows_top.y + 32.0f), page);
  ASSERT_TRUE(app->now_playing);
  EXPECT_EQ(app->now_playing->item.name(), "First");
  EXPECT_EQ(app->store.recent.size(), 3u);
}

}  // namespace
}  // namespace kerno

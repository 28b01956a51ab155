/*
 * Draws the history page through the central panel in a headless frame. It checks that a row's
 * remove mark drops only that saved entry and saves the store at once, and that a click elsewhere
 * on a row plays that entry again.
 */
#include <gtest/gtest.h>


#include <imgui_internal.h>

#include "pages/pages.hpp"
#include "store/library.hpp"
#include "support/headless_ui.hpp"
#include "support/mark_recorder.hpp"
#include "support/two_playlist_app.hpp"
#include "support/ui_checks.hpp"
#include "theme/theme.hpp"
#include "ui/central_panel.hpp"

namespace kerno {
namespace {

// Builds a saved live entry for `playlist`; its key and address both come from `name`, so every
// name gives a distinct item.
Saved watched(uint64_t playlist, const std::string& name, int64_t at) {
  return Saved{playlist, make_item(ItemFields{.key = "live:" + name, .kind = ItemKind::Live, .name = name,
                                              .url = "http://tv.test/" + name}),
               at, ""};
}

TEST(HistoryPage, TheRemoveMarkOfARowRemovesThatEntryOnly) {
  testing::TwoPlaylistApp library;
  App& app = *library.app;
  // Playlist 2's entry sits between playlist 1's. The page's second row, "history-1", removes
  // "Second", so "Other" is not drawn as a row.
  app.store.recent = {watched(1, "First", 30), watched(2, "Other", 25), watched(1, "Second", 20),
                       watched(1, "Third", 10)};
  app.screen.kind = Screen::Kind::Recent;

  testing::HeadlessUi ui;
  apply_dark_scheme(ImGui::GetStyle());
  auto images = testing::offline_loader();
  BrandTextures brand{};
  // Where the rows were drawn, to aim at the second row's remove mark.
  testing::MarkRecorder rows;
  auto page = [&] {
    Intents intents;
    testing::in_window([&] { central_panel(app, *images, brand, intents); });
    intents.apply_to(app);
  };
  ui.frame(page);
  ASSERT_TRUE(rows.has("history-1"));
  const ImRect second = rows.rect("history-1");
  ASSERT_GT(second.GetWidth(), 100.0f);

  // Aims 26 points in from the row's right edge, where the remove mark is drawn. The width check
  // above keeps this point inside the row.
  ui.click(ImVec2(second.Max.x - 26.0f, second.GetCenter().y), page);
  ui.frame(page);

  ASSERT_EQ(app.store.recent.size(), 3u);
  EXPECT_EQ(app.store.recent[0].item.name(), "First");
  EXPECT_EQ(app.store.recent[1].item.name(), "Other");  // another playlist's entry stays
  EXPECT_EQ(app.store.recent[2].item.name(), "Third");
  EXPECT_FALSE(app.now_playing);
  EXPECT_EQ(load_store().recent, app.store.recent);  // saved at once

  // Elsewhere on the row the entry plays again.
  for (int i = 0; i < 30; ++i) ui.frame(page);
  // The rows are read again after the frames above. A point 200 points in from the left is well
  // away from the remove mark.
  const ImRect first = rows.rect("history-0");
  ui.click(ImVec2(first.Min.x + 200.0f, first.GetCenter().y), page);
  ASSERT_TRUE(app.now_playing);
  EXPECT_EQ(app.now_playing->item.name(), "First");
  EXPECT_EQ(app.store.recent.size(), 3u);
}

}  // namespace
}  // namespace kerno

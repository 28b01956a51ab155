// A double click whose first click takes the user to another page: the
// second click lands on the new page, and belongs to what the first was on.

#include <gtest/gtest.h>

#include <string>

#include <imgui_internal.h>

#include "pages/pages.hpp"
#include "store/bookkeeping.hpp"
#include "support/app_fakes.hpp"
#include "support/headless_ui.hpp"
#include "support/mark_recorder.hpp"
#include "support/temp_data_dir.hpp"
#include "support/ui_checks.hpp"
#include "theme/theme.hpp"
#include "ui/central_panel.hpp"
#include "ui/click_gesture.hpp"

namespace kerno {
namespace {

class DoubleClick : public ::testing::Test {
 protected:
  void SetUp() override {
    apply_dark_scheme(ImGui::GetStyle());
    apply_text_styles(ImGui::GetStyle());
    Store store;
    store.playlists = {testing::xtream_playlist(1, "http://127.0.0.1:9")};
    store.active = 1;
    app_ = harness_.start(store);
    // 150 channels: showing channel 70 in Live TV scrolls the list far down.
    app_->catalog = std::make_shared<const Catalog>(testing::sample_catalog(150, 0, 0));
    ++app_->catalog_generation;
  }

  // A frame as the window program draws it: the gesture first, then the page.
  void frame() {
    ui_.frame([&] {
      Intents intents;
      gesture_.begin_frame(*app_, intents);
      testing::in_window([&] { central_panel(*app_, *images_, brand_, intents); });
      intents.apply_to(*app_);
    });
  }
  void press(bool down) {
    ui_.press_mouse(down);
    frame();
  }
  // The first click on the item marked `name`; the second follows at the same place.
  void first_click(const std::string& name) {
    frame();
    frame();
    ASSERT_TRUE(marks_.has(name)) << name;
    ui_.move_mouse(marks_.centre(name));
    frame();
    press(true);
    press(false);
    // The new page draws a few frames before the second press, as at 60 frames a second.
    frame();
    frame();
  }
  std::vector<std::string> played() const {
    std::vector<std::string> keys;
    for (auto entry = app_->store.recent.rbegin(); entry != app_->store.recent.rend(); ++entry)
      keys.push_back(std::string(entry->item.key()));
    return keys;
  }

  testing::TempDataDir data_;
  testing::AppHarness harness_;
  std::unique_ptr<App> app_;
  testing::HeadlessUi ui_;
  std::unique_ptr<ImageLoader> images_ = testing::offline_loader();
  BrandTextures brand_{};
  ClickGesture gesture_;
  testing::MarkRecorder marks_;
};

TEST_F(DoubleClick, OnASearchResultPlaysThatChannel) {
  app_->search = "channel 70";
  first_click("search-channel-0");
  // The click shows the channel in Live TV.
  EXPECT_EQ(app_->screen, Screen::browse_of(ItemKind::Live));
  EXPECT_EQ(app_->section_views[ItemKind::Live].selected_key, "Channel:70");
  EXPECT_TRUE(played().empty());
  // The second click plays it, whatever row of Live TV is under the pointer now.
  press(true);
  press(false);
  frame();
  EXPECT_EQ(played(), std::vector<std::string>{"Channel:70"});
  EXPECT_EQ(app_->section_views[ItemKind::Live].selected_key, "Channel:70");
}

TEST_F(DoubleClick, OnAFavouritePlaysThatChannel) {
  toggle_favorite(app_->store, 1, app_->catalog->live.items[110], 1'700'000'000);
  app_->screen = Screen{Screen::Kind::Favorites, ItemKind::Live};
  first_click("favorite-0");
  EXPECT_EQ(app_->screen, Screen::browse_of(ItemKind::Live));
  EXPECT_TRUE(played().empty());
  press(true);
  press(false);
  frame();
  EXPECT_EQ(played(), std::vector<std::string>{"Channel:110"});
}

TEST_F(DoubleClick, ALaterClickOnTheNewPageIsItsOwn) {
  app_->search = "channel 70";
  first_click("search-channel-0");
  ASSERT_EQ(app_->screen, Screen::browse_of(ItemKind::Live));
  for (int i = 0; i < 30; ++i) frame();  // past the double-click time
  // A click where the search row was now selects the Live TV row there, and plays nothing.
  press(true);
  press(false);
  frame();
  EXPECT_TRUE(played().empty());
  EXPECT_NE(app_->section_views[ItemKind::Live].selected_key, "Channel:70");
  EXPECT_FALSE(app_->clicked_channel);
}

}  // namespace
}  // namespace kerno

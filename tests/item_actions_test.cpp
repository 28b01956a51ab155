// The item actions of the library pages, carried out on the App.

#include <gtest/gtest.h>

#include "app/browse_rules.hpp"
#include "app/item_actions.hpp"
#include "store/library.hpp"
#include "support/app_fakes.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno {
namespace {

using testing::AppHarness;

struct ItemActions : ::testing::Test {
  testing::TempDataDir dir;
  AppHarness harness;
  std::unique_ptr<App> app;
  // What was played, oldest first, as the history records it.
  std::vector<std::string> played() const {
    std::vector<std::string> keys;
    for (auto entry = app->store.recent.rbegin(); entry != app->store.recent.rend(); ++entry)
      keys.push_back(std::string(entry->item.key()) + "|" + entry->subtitle);
    return keys;
  }

  void SetUp() override {
    Store store;
    store.playlists = {testing::xtream_playlist(1, "http://127.0.0.1:9")};
    app = harness.start(store);
    app->sender().send(
        msg::PlaylistLoaded{testing::sample_catalog(12, 3, 2), 1, false, false, app->loading->load_number});
    app->drain_messages();
    ASSERT_TRUE(app->catalog);
  }

  const Item& channel(size_t i) const { return app->catalog->live.items[i]; }
  std::vector<std::string> notices() const {
    std::vector<std::string> texts;
    for (const Toast& toast : app->toasts) texts.push_back(toast.text);
    return texts;
  }
};

TEST_F(ItemActions, AFavouriteThatCantBeSavedSaysSoEachTime) {
  // A folder where the library's temporary goes: every save fails.
  std::filesystem::create_directories(dir.path() / "library.tmp" / "x");
  const Item movie = app->catalog->movies.items[1];
  for (int attempt = 0; attempt < 2; ++attempt) {
    app->toasts.clear();  // the earlier notice has expired
    item_action(*app, movie, ItemAction::ToggleFavorite, false);
    ASSERT_EQ(app->toasts.size(), 1u) << attempt;
    EXPECT_EQ(app->toasts[0].kind, ToastKind::Error);
    EXPECT_TRUE(app->toasts[0].text.starts_with("Couldn't save your playlists and settings.")) << app->toasts[0].text;
  }
  // Still on screen, the same failure is renewed, not stacked.
  item_action(*app, movie, ItemAction::ToggleFavorite, false);
  EXPECT_EQ(app->toasts.size(), 1u);
}

TEST_F(ItemActions, FavouriteTwiceAddsThenRemoves) {
  const Item movie = app->catalog->movies.items[1];
  item_action(*app, movie, ItemAction::ToggleFavorite, false);
  ASSERT_EQ(app->store.favorites.size(), 1u);
  EXPECT_EQ(app->store.favorites[0].item.key(), movie.key());
  EXPECT_EQ(app->store.favorites[0].at, harness.clock->unix);  // the App's clock
  EXPECT_TRUE(is_favorite_of_active(*app, movie));
  EXPECT_EQ(load_store().favorites.size(), 1u);  // saved at once
  item_action(*app, movie, ItemAction::ToggleFavorite, false);
  EXPECT_TRUE(app->store.favorites.empty());
  EXPECT_EQ(notices(), (std::vector<std::string>{"Added \xE2\x80\x9CMovie 1\xE2\x80\x9D to favorites",
                                                 "Removed \xE2\x80\x9CMovie 1\xE2\x80\x9D from favorites"}));
  EXPECT_TRUE(load_store().favorites.empty());

  // Without an active playlist: nothing, no notice.
  app->store.active.reset();
  item_action(*app, movie, ItemAction::ToggleFavorite, false);
  EXPECT_TRUE(app->store.favorites.empty());
  EXPECT_EQ(app->toasts.size(), 2u);
  EXPECT_FALSE(is_favorite_of_active(*app, movie));
}

TEST_F(ItemActions, CopyLinkGoesToTheClipboard) {
  item_action(*app, channel(2), ItemAction::CopyLink, false);
  EXPECT_EQ(app->window_requests.clipboard, channel(2).url());
  EXPECT_EQ(notices(), std::vector<std::string>{"Stream link copied"});

  app->window_requests.clipboard.reset();
  ItemFields no_address = item_fields(app->catalog->series.items[0]);  // a series has no address
  no_address.url.clear();
  item_action(*app, make_item(no_address), ItemAction::CopyLink, false);
  EXPECT_FALSE(app->window_requests.clipboard);
  EXPECT_EQ(app->toasts.size(), 1u);
}

TEST_F(ItemActions, PlayAndSelect) {
  item_action(*app, channel(3), ItemAction::Play, false);
  EXPECT_EQ(played(), std::vector<std::string>{"Channel:3|"});
  EXPECT_EQ(app->screen.kind, Screen::Kind::Player);
  const Screen playing = app->screen;

  // Select on the Live TV page asks for the channel's guide only.
  item_action(*app, channel(3), ItemAction::Select, false);
  EXPECT_EQ(harness.jobs->count(JobKind::Guide), 1u);
  EXPECT_FALSE(app->section_view(ItemKind::Live).selected);

  ItemFields movie = item_fields(app->catalog->movies.items[0]);
  movie.stream_id.reset();
  item_action(*app, make_item(movie), ItemAction::Select, false);  // nothing to fetch, nothing changes
  EXPECT_EQ(harness.jobs->count(JobKind::Guide), 1u);
  EXPECT_EQ(app->screen, playing);
}

TEST_F(ItemActions, ShowInLiveTv) {
  app->screen = Screen{Screen::Kind::Favorites};
  app->search = "channel";
  SectionViewState& view = app->section_view(ItemKind::Live);
  view.category = "G2";
  view.category_filter = "g";

  // From another page (open_in_live_tv), Select shows the channel in Live TV.
  item_action(*app, channel(10), ItemAction::Select, true);
  EXPECT_EQ(app->screen, Screen::browse_of(ItemKind::Live));
  EXPECT_EQ(app->search, "");
  EXPECT_FALSE(view.category);
  EXPECT_EQ(view.category_filter, "g");
  EXPECT_EQ(view.selected, 10u);
  EXPECT_EQ(view.selected_key, "Channel:10");
  EXPECT_EQ(view.scroll_request, 460.0f);
  EXPECT_EQ(harness.jobs->count(JobKind::Guide), 1u);

  show_in_live_tv(*app, channel(3));
  EXPECT_EQ(view.scroll_request, 54.0f);
  show_in_live_tv(*app, channel(1));
  EXPECT_EQ(view.scroll_request, 0.0f);

  // A channel the catalogue no longer holds changes nothing.
  app->screen = Screen{Screen::Kind::Favorites};
  app->search = "x";
  view.scroll_request.reset();
  ItemFields old = item_fields(channel(4));
  old.key = "Channel:gone";
  show_in_live_tv(*app, make_item(old));
  EXPECT_EQ(app->screen, Screen{Screen::Kind::Favorites});
  EXPECT_EQ(app->search, "x");
  EXPECT_EQ(view.selected, 1u);
  EXPECT_FALSE(view.scroll_request);
}

TEST_F(ItemActions, NowPlayingTitleNamesTheProgrammeTheGuideShowsOnNow) {
  const int64_t now = harness.clock->unix;
  // A guide fetched a while ago: its first entry has ended since.
  const std::vector<EpgEntry> stale = {{"Before", "", now - 7200, now - 3600}, {"Now", "", now - 60, now + 60}};
  app->epg[100] = EpgState{stale, harness.clock->instant};
  app->epg[101] = EpgState{DetailLoading{}, harness.clock->instant};
  app->epg[103] = EpgState{std::vector<EpgEntry>{{"", "", now - 60, now + 60}}, harness.clock->instant};
  EXPECT_EQ(now_playing_title(*app, 100), "Now");
  const std::optional<GuideListing> listing = guide_listing(stale, now);
  ASSERT_TRUE(listing);
  EXPECT_TRUE(listing->on_now);
  EXPECT_EQ(listing->title, "Now");
  EXPECT_EQ(now_playing_title(*app, 101), std::nullopt);
  EXPECT_EQ(now_playing_title(*app, 102), std::nullopt);
  EXPECT_EQ(now_playing_title(*app, 103), std::nullopt);  // on air, but without a title
  EXPECT_EQ(now_playing_title(*app, std::nullopt), std::nullopt);
  // The App's clock, not the system's: an hour on, nothing of the list is on air.
  harness.clock->advance(std::chrono::hours(1));
  EXPECT_EQ(now_playing_title(*app, 100), std::nullopt);
}

}  // namespace
}  // namespace kerno

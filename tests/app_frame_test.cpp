/*
 * Drives the App one frame at a time through a harness of fakes and checks what each frame
 * decides: how long until the next frame is wanted, which shortcuts act while a dialog is open,
 * how the channel list moves its selection and scroll, what the mini player's intents do, and what
 * choosing the active playlist again resets. The fixture starts the App with one Xtream playlist
 * and at once sends it a five-channel catalogue under the current load number, so the App takes it
 * as the result of its own load. Static assertions at the end pin down what a const App lets
 * drawing code do with the built-in player.
 */
#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "app/app.hpp"
#include "store/library.hpp"
#include "support/app_fakes.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno {
namespace {

using namespace std::chrono_literals;
using testing::AppHarness;

// Members are destroyed in reverse order, so the App goes first, then the harness, and the
// temporary data folder it may have written to goes last.
struct AppFrame : ::testing::Test {
  testing::TempDataDir dir;
  AppHarness harness;
  std::unique_ptr<App> app;

  void SetUp() override {
    Store store;
    store.playlists = {testing::xtream_playlist(1, "http://127.0.0.1:9")};
    app = harness.start(store);
    // The load number is read from the load that start began; a message with any other number
    // would be dropped as stale. Five live items and no movies or series give channels 0 to 4.
    app->sender().send(msg::PlaylistLoaded{testing::sample_catalog(5, 0, 0), 1, false, false,
                                           app->loading->load_number});
  }

  // Begins and ends one frame at time 1.0 with the given keys held, and returns end_frame's delay
  // until the next frame is needed.
  std::chrono::milliseconds frame(ShortcutKeys keys = {}) {
    app->begin_frame(1.0, keys);
    return app->end_frame(1.0);
  }
};

// Each step changes one thing and reads the delay: idle is 20 s, a running load 500 ms, playback
// 250 ms, paused playback with the load still running 500 ms again, paused playback alone 20 s,
// and a showing toast 250 ms.
TEST_F(AppFrame, NextFrameDelay) {
  EXPECT_EQ(frame(), 20s);  // idle (the 60 s sync request is later)
  app->refresh_playlist();
  EXPECT_EQ(frame(), 500ms);
  app->now_playing = NowPlaying{};
  EXPECT_EQ(frame(), 250ms);
  harness.player->flags["pause"] = true;  // read from the player each frame
  EXPECT_EQ(frame(), 500ms);
  // With the load gone and the player paused, nothing is moving, so the frame falls back to the
  // idle delay.
  app->loading.reset();
  EXPECT_EQ(frame(), 20s);
  app->push_toast("hi", ToastKind::Info);
  EXPECT_EQ(frame(), 250ms);
}

// A pending delete counts as an open dialog, so the search and escape shortcuts of the page must
// do nothing: search keeps focus off and its text.
TEST_F(AppFrame, PageShortcutsWaitForDialogs) {
  app->pending_delete = 1;
  app->search = "abc";
  frame({.search = true, .escape = true});
  EXPECT_FALSE(app->focus_search);
  EXPECT_EQ(app->search, "abc");

  // With the dialog gone, the same two keys in one frame both act: search is focused and escape
  // empties it.
  app->pending_delete.reset();
  frame({.search = true, .escape = true});
  EXPECT_TRUE(app->focus_search);
  EXPECT_EQ(app->search, "");

  // With a catalogue already on screen, the refresh key reloads in place and queues exactly one
  // playlist load job.
  frame({.refresh = true});
  ASSERT_TRUE(app->loading);
  EXPECT_TRUE(app->loading->refreshing_in_place);
  EXPECT_EQ(harness.jobs->count(JobKind::PlaylistLoad), 1u);
}

// A player screen with nothing playing cannot be drawn, so one frame is enough to send it home.
TEST_F(AppFrame, ThePlayerPageWithoutASessionBecomesHome) {
  app->screen = Screen::player();
  frame();
  EXPECT_EQ(app->screen, Screen::home());
}

// The Live page's list is driven by keys; rows are 58 units tall, as the scroll requests below
// show.
TEST_F(AppFrame, ChannelListKeys) {
  app->screen = Screen::browse_of(ItemKind::Live);
  frame({.enter = true});  // nothing chosen: nothing plays
  EXPECT_FALSE(app->now_playing);
  EXPECT_FALSE(app->section_views[ItemKind::Live].selected);

  SectionViewState& view = app->section_view(ItemKind::Live);
  // A 120-unit viewport fits about two rows, so the selection soon leaves it and a scroll is
  // requested.
  view.list_viewport = 120.0f;
  // From no selection, the first down selects row 0 rather than row 1, and each change of
  // selection queues a guide job for that channel.
  frame({.down = true});
  EXPECT_EQ(view.selected, 0u);
  EXPECT_EQ(harness.jobs->count(JobKind::Guide), 1u);  // the guide follows the selection

  frame({.down = true});
  frame({.down = true});
  EXPECT_EQ(view.selected, 2u);
  // Row 2 ends at 2 × 58 + 58 = 174; to show its bottom edge in a 120-unit viewport the list
  // scrolls to 174 − 120 = 54.
  EXPECT_EQ(view.scroll_request, 2 * 58.0f + 58.0f - 120.0f);
  // With the list scrolled to 100, row 1 (top at 58) lies above the view, so moving up asks to
  // scroll to its top, 58.
  view.list_offset = 100.0f;
  frame({.up = true, .down = true});  // up wins
  EXPECT_EQ(view.selected, 1u);
  EXPECT_EQ(view.scroll_request, 58.0f);
  // Six downs from row 1 would pass the end; the selection is clamped at 4, the last of the five
  // channels.
  for (int i = 0; i < 6; ++i) frame({.down = true});
  EXPECT_EQ(view.selected, 4u);  // stays on the last channel

  // Enter on a chosen channel starts it and opens the player screen.
  frame({.enter = true});
  ASSERT_TRUE(app->now_playing);
  EXPECT_EQ(app->now_playing->item.name(), "Channel 4");
  EXPECT_EQ(app->screen, Screen::player());

  // Other pages ignore the arrows.
  app->stop_playback();
  // The Live view is held by reference, so it shows that an arrow on the Movie page leaves the
  // Live selection where it was.
  app->screen = Screen::browse_of(ItemKind::Movie);
  frame({.up = true});
  EXPECT_EQ(view.selected, 4u);
}

// Intents are applied directly, without a frame, and their effect on the fake player is read back.
TEST_F(AppFrame, MiniPlayerButtons) {
  app->now_playing = NowPlaying{};
  app->now_playing->return_screen = Screen::browse_of(ItemKind::Movie);
  app->screen = Screen::browse_of(ItemKind::Movie);
  app->gui_time = 12.5;
  // Toggling pause sends one pause command to the player and records the paused reading at once.
  app->apply(player_intent::TogglePause{});
  EXPECT_TRUE(app->readings.paused);
  // Opening the full player counts as activity, so last_activity takes the current gui_time, 12.5.
  app->apply(player_intent::OpenFullPlayer{});
  EXPECT_EQ(app->screen, Screen::player());
  EXPECT_EQ(app->last_activity, 12.5);
  EXPECT_EQ(harness.player->pauses, std::vector<bool>{true});

  // A finished stream cannot be paused; stop returns to the page it came from.
  app->now_playing->status.state = PlaybackState::Finished;
  app->apply(player_intent::TogglePause{});
  app->apply(player_intent::StopPlayback{});
  EXPECT_EQ(harness.player->pauses.size(), 1u);
  EXPECT_FALSE(app->now_playing);
  EXPECT_EQ(app->screen, Screen::browse_of(ItemKind::Movie));
  EXPECT_EQ(harness.player->commands, std::vector<std::vector<std::string>>{{"stop"}});
}

// Choosing the playlist that is already active while it plays must start over: stop playback,
// leave the player screen and drop everything that belongs to the old catalogue.
TEST_F(AppFrame, SelectingThePlaylistAgainFromThePlayerPage) {
  app->now_playing = NowPlaying{};
  app->now_playing->return_screen = Screen{Screen::Kind::Favorites};
  app->screen = Screen::player();
  app->epg[3] = EpgState{DetailLoading{}, {}};
  app->details_item = Item{};
  app->section_view(ItemKind::Live).category = "G1";
  // One frame runs before the baseline is taken: the catalogue generation and the library file's
  // write time.
  frame();
  const uint64_t generation = app->catalog_generation;
  const auto library_written = std::filesystem::last_write_time(library_path());

  // The generation rises by one so anything keyed to the old catalogue is known stale, and the new
  // load is a full one, not in place.
  app->select_playlist(1, LoadFrom::CacheFirst);
  EXPECT_EQ(harness.player->commands, std::vector<std::vector<std::string>>{{"stop"}});
  EXPECT_EQ(app->screen, Screen{Screen::Kind::Favorites});
  EXPECT_FALSE(app->catalog);
  EXPECT_EQ(app->catalog_generation, generation + 1);
  EXPECT_TRUE(app->epg.empty());
  for (const auto& [kind, view] : app->section_views) {  // every browse state starts afresh
    EXPECT_FALSE(view.selected);
    EXPECT_FALSE(view.category);
  }
  EXPECT_FALSE(app->details_item);
  ASSERT_TRUE(app->loading);
  EXPECT_FALSE(app->loading->refreshing_in_place);
  EXPECT_EQ(harness.jobs->count(JobKind::PlaylistLoad), 1u);
  // The selection does not change the active playlist, so the library file keeps its write time.
  EXPECT_EQ(std::filesystem::last_write_time(library_path()), library_written);  // not saved again

  // An id that matches no playlist starts nothing: the job count stays at one.
  app->select_playlist(99, LoadFrom::CacheFirst);  // no such playlist
  EXPECT_EQ(harness.jobs->count(JobKind::PlaylistLoad), 1u);
}

// Drawing sees a const App: through it the built-in player offers its
// picture and nothing that changes the player, not even through a copy.
using PlayerHolder = decltype(App::player);
// Through a const App the holder's arrow gives a pointer to const, so drawing can only read the
// player; the mutable App gets a mutable pointer.
static_assert(std::is_same_v<decltype(std::declval<const App&>().player.operator->()), const BuiltinPlayer*>);
static_assert(std::is_same_v<decltype(std::declval<App&>().player.operator->()), BuiltinPlayer*>);
// Copying or assigning from a const holder is refused, so a const App cannot be used to make a
// copy that reaches a mutable player.
static_assert(!std::is_constructible_v<PlayerHolder, const PlayerHolder&>);
static_assert(!std::is_constructible_v<PlayerHolder, const PlayerHolder&&>);
static_assert(!std::is_assignable_v<PlayerHolder&, const PlayerHolder&>);
static_assert(!std::is_assignable_v<PlayerHolder&, const PlayerHolder&&>);
// From a non-const holder, copy and move in both forms are still allowed.
static_assert(std::is_constructible_v<PlayerHolder, PlayerHolder&>);
static_assert(std::is_constructible_v<PlayerHolder, PlayerHolder&&>);
static_assert(std::is_assignable_v<PlayerHolder&, PlayerHolder&>);
static_assert(std::is_assignable_v<PlayerHolder&, PlayerHolder&&>);

}  // namespace
}  // namespace kerno

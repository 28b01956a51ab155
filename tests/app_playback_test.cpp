// Playback control on the application object, with a recording player and
// the test's own clock: playing, the session's life, the per-frame step and
// the player actions.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

#include "app/app.hpp"
#include "app/page_intents.hpp"
#include "catalog/sections.hpp"
#include "net/address.hpp"
#include "players/external_players.hpp"
#include "players/screenshots.hpp"
#include "store/library.hpp"
#include "support/app_fakes.hpp"
#include "support/fake_provider.hpp"
#include "support/player_test_support.hpp"
#include "support/temp_data_dir.hpp"
#include "support/wait.hpp"
#include "text/clusters.hpp"

namespace kerno {
namespace {

using testing::AppHarness;
using testing::RecordingPlayer;
using Load = RecordingPlayer::Load;

constexpr const char* kServer = "http://tv.example:8080";
// The built-in player's own reason, as the dialog shows it: with the server it was asked of.
const std::string kLoadingFailed = std::string("loading failed (") + kServer + ")";

// Live channels on the provider's "/live/" addresses, in groups G0, G1, G2;
// movies under "/movie/".
Catalog playback_catalog(size_t live, size_t movies) {
  Catalog catalog = testing::sample_catalog(0, 0, 0);
  std::vector<Item> channels;
  for (size_t i = 0; i < live; ++i) {
    channels.push_back(make_item({.key = "live:" + std::to_string(i),
                                  .kind = ItemKind::Live,
                                  .name = "Channel " + std::to_string(i),
                                  .group = "G" + std::to_string(i % 3),
                                  .url = std::string(kServer) + "/live/u/p/" + std::to_string(i) + ".ts",
                                  .stream_id = i}));
  }
  std::vector<Item> films;
  for (size_t i = 0; i < movies; ++i) {
    films.push_back(make_item({.key = "movie:" + std::to_string(i),
                               .kind = ItemKind::Movie,
                               .name = "Movie " + std::to_string(i),
                               .group = "Films",
                               .url = std::string(kServer) + "/movie/u/p/" + std::to_string(i) + ".ts"}));
  }
  catalog.live = build_section(std::move(channels), {});
  catalog.movies = build_section(std::move(films), {});
  return catalog;
}

struct AppPlayback : ::testing::Test {
  testing::TempDataDir dir;
  AppHarness harness;
  std::unique_ptr<App> app;
  RecordingPlayer& player = *harness.player;
  std::vector<std::string> launched;  // "choice url title"
  platform::ChooserAnswer chooser_answer;
  std::vector<platform::FileChoice> chooser_asked;
  AddressCheck address_answer{AddressCheck::Outcome::Answered, 200};  // what a look at an address finds
  bool real_look = false;               // the program's own look over the network instead
  bool real_launch = false;             // and its own start of the chosen program
  std::vector<std::string> addresses_checked;
  std::vector<std::string> user_agents_sent;  // by each look, in order
  // When set, a look does this instead (a look that waits for its cancel).
  std::function<AddressCheck(const std::atomic<bool>* cancelled)> look_instead;
  int memory_given_back = 0;
  double now = 100.0;
  bool player_ready_at_start = true;

  void SetUp() override {
    Store store;
    store.playlists = {testing::xtream_playlist(1, kServer)};
    store.active = 1;
    ASSERT_TRUE(save_store(store).ok());
    AppEnv env = harness.env();
    env.launch_external = [this](PlayerChoice choice, std::string_view, const DetectedPlayers&, std::string_view url,
                                 std::string_view title) -> Result<std::string> {
      launched.push_back(std::to_string(static_cast<int>(choice)) + " " + std::string(url) + " " +
                         std::string(title));
      if (real_launch) return launch_external(choice, app->store.settings.custom_player, {}, url, title);
      if (choice == PlayerChoice::Vlc) return std::string("VLC");
      return fail("mpv isn't installed. Install it, or pick another player in Settings.");
    };
    env.choose_file = [this](const platform::FileChoice& choice) {
      chooser_asked.push_back(choice);
      return chooser_answer;
    };
    env.check_address = [this](std::string_view url, std::string_view user_agent,
                               const std::atomic<bool>* cancelled) {
      addresses_checked.emplace_back(url);
      user_agents_sent.emplace_back(user_agent);
      if (look_instead) return look_instead(cancelled);
      return real_look ? check_address(url, kAddressCheckDeadline, user_agent, cancelled) : address_answer;
    };
    env.give_back_memory = [this] { ++memory_given_back; };
    app = std::make_unique<App>(std::move(env));
    if (player_ready_at_start) harness.finish_player_start(*app);
    harness.jobs->jobs.clear();
    if (!player_ready_at_start) app->start_builtin_player();
    app->sender().send(msg::PlaylistLoaded{playback_catalog(5, 2), 1, false, false, app->loading->load_number});
    frame();
  }

  std::chrono::milliseconds frame(double at) {
    now = at;
    app->begin_frame(at, {});
    return app->end_frame(at);
  }
  std::chrono::milliseconds frame() { return frame(now); }

  const Item& channel(size_t i) const { return app->catalog->live.items[i]; }
  const Item& movie(size_t i) const { return app->catalog->movies.items[i]; }

  void event(MpvEventKind kind, std::string message = {}) { player.events.push_back({kind, std::move(message)}); }

  // A playing live picture: size known, drawn, `frames` rendered, at `position`.
  void picture(uint64_t frames, double position) {
    player.i64["video-params/w"] = 1280;
    player.i64["video-params/h"] = 720;
    player.painted = true;
    player.frames = frames;
    player.f64["time-pos"] = position;
  }

  std::vector<std::string> notices() const {
    std::vector<std::string> texts;
    for (const Toast& toast : app->toasts) texts.push_back(toast.text);
    return texts;
  }
  std::string last_notice() const { return app->toasts.empty() ? std::string() : app->toasts.back().text; }

  // Each try from now on fails with `message` as soon as it starts, until
  // `until` or the session leaves Opening; frames a tenth of a second apart.
  void refuse_tries_until(double until, const std::string& message) {
    while (now < until && app->now_playing->status.state == PlaybackState::Opening) {
      const size_t loads = player.loads.size();
      frame(now + 0.1);
      if (player.loads.size() > loads) event(MpvEventKind::Failed, message);
    }
  }

  // Another player is handed an http(s) address after a look at it, on a job.
  void hand_overs_looked_at() {
    harness.jobs->run(JobKind::HandOverCheck);
    frame();
  }
};

TEST_F(AppPlayback, PlayingALiveChannelTriesItsHlsForm) {
  app->screen = Screen::browse_of(ItemKind::Live);
  app->details_item = movie(0);
  app->store.settings.volume = 70;
  app->play_item(channel(2), "");

  ASSERT_EQ(player.loads.size(), 1u);
  EXPECT_EQ(player.loads[0], (Load{std::string(kServer) + "/live/u/p/2.m3u8", "Channel 2"}));
  ASSERT_TRUE(app->now_playing);
  const NowPlaying& session = *app->now_playing;
  EXPECT_EQ(session.url, std::string(kServer) + "/live/u/p/2.m3u8");
  EXPECT_EQ(session.fallback_url, channel(2).url());
  EXPECT_EQ(session.status.state, PlaybackState::Opening);
  EXPECT_EQ(session.return_screen, Screen::browse_of(ItemKind::Live));
  EXPECT_EQ(app->screen, Screen::player());
  EXPECT_FALSE(app->details_item);
  EXPECT_EQ(app->readings.volume, 70);
  EXPECT_EQ(app->last_activity, now);
  ASSERT_FALSE(app->store.recent.empty());
  EXPECT_EQ(app->store.recent.front().item.key(), "live:2");
  EXPECT_EQ(app->store.recent.front().at, harness.clock->unix);  // the App's clock
  EXPECT_EQ(load_store().recent.size(), 1u);  // saved
}

TEST_F(AppPlayback, AddressRules) {
  // A film under "/live/"-free paths and a channel with the TS-only setting load their own address.
  app->play_item(movie(0), "S1 E2");
  EXPECT_EQ(player.loads.back().url, movie(0).url());
  EXPECT_FALSE(app->now_playing->fallback_url);
  EXPECT_EQ(app->now_playing->subtitle, "S1 E2");

  ItemFields film_fields = item_fields(movie(1));
  film_fields.url = std::string(kServer) + "/live/u/p/9.ts";
  Item film_on_live = make_item(film_fields);
  app->play_item(film_on_live, "");
  EXPECT_EQ(player.loads.back().url, film_on_live.url());  // the rewrite is for channels only

  app->store.settings.live_ts_only = true;
  app->play_item(channel(0), "");
  EXPECT_EQ(player.loads.back().url, channel(0).url());
  app->store.settings.live_ts_only = false;

  app->hls_failed_hosts.insert("tv.example:8080");
  app->play_item(channel(1), "");
  EXPECT_EQ(player.loads.back().url, channel(1).url());
  EXPECT_FALSE(app->now_playing->fallback_url);
}

// What a playlist may name, and what any player is refused: a provider is
// not trusted to make a player read this computer's files or reach its
// other inputs; only an M3U file the user chose may list files.
struct NamedAddress {
  Playlist playlist;
  std::string url;
  std::optional<std::string> refused;  // none: it plays
};
std::vector<NamedAddress> named_addresses() {
  auto online = [](std::string what) { return "Kerno doesn't open " + what + " from a playlist that came over the network."; };
  const Playlist xtream = testing::xtream_playlist(1, kServer);
  const Playlist link = testing::link_playlist(1, "http://tv.example/list.m3u");
  const Playlist file = testing::file_playlist(1, "/home/ana/list.m3u");
  return {
      {xtream, "file:///etc/passwd", online("file:// addresses")},
      {xtream, "/etc/passwd", online("files on this computer")},
      {xtream, "av://lavfi:testsrc", online("av:// addresses")},
      {link, "file:///home/ana/live/1.ts", online("file:// addresses")},
      {link, "/home/ana/film.mkv", online("files on this computer")},
      {link, "av://lavfi:testsrc", online("av:// addresses")},
      {link, "lavfi://testsrc", online("lavfi:// addresses")},
      {link, "http://tv.example/film.mkv", std::nullopt},
      {xtream, "http://tv.example:8080/movie/u/p/1.mkv", std::nullopt},
      {file, "file:///home/ana/film.mkv", std::nullopt},
      {file, "/home/ana/tv/1.ts", std::nullopt},
      {file, "av://lavfi:testsrc",
       "Kerno doesn't open av:// addresses, only network streams and files on this computer."},
  };
}

TEST_F(AppPlayback, TheBuiltInPlayerOpensOnlyWhatItsPlaylistMayName) {
  for (const NamedAddress& c : named_addresses()) {
    SCOPED_TRACE(c.url);
    app->store.playlists = {c.playlist};
    app->play_item(channel(0), "");  // something plays before
    const size_t loads = player.loads.size();
    app->play_item(make_item({.key = "x", .kind = ItemKind::Movie, .name = "X", .url = c.url}), "");
    ASSERT_TRUE(app->now_playing);
    EXPECT_EQ(app->screen, Screen::player());
    if (!c.refused) {
      ASSERT_EQ(player.loads.size(), loads + 1);
      EXPECT_EQ(player.loads.back().url, c.url);
      EXPECT_EQ(app->now_playing->status.state, PlaybackState::Opening);
      continue;
    }
    EXPECT_EQ(player.loads.size(), loads);
    EXPECT_EQ(player.commands.back(), std::vector<std::string>{"stop"});  // the channel before ends
    EXPECT_EQ(app->now_playing->status, (PlaybackStatus{PlaybackState::Failed, *c.refused, true}));
    // Nor later: a reconnection is refused too, and nobody looks at the address.
    event(MpvEventKind::Ended);
    frame(now + 10.0);
    EXPECT_EQ(player.loads.size(), loads);
  }
  EXPECT_TRUE(addresses_checked.empty());
}

// VLC, mpv, a program of the user's, the system's opener and "Open in …"
// are held to the built-in player's rule.
TEST_F(AppPlayback, OtherPlayersAreHandedOnlyWhatTheBuiltInPlayerMayOpen) {
  for (const NamedAddress& c : named_addresses()) {
    SCOPED_TRACE(c.url);
    app->store.playlists = {c.playlist};
    const Item item = make_item({.key = "x", .kind = ItemKind::Movie, .name = "X", .url = c.url});
    for (PlayerChoice choice : {PlayerChoice::Vlc, PlayerChoice::Mpv, PlayerChoice::Custom, PlayerChoice::System}) {
      SCOPED_TRACE(static_cast<int>(choice));
      app->store.settings.player = choice;
      launched.clear();
      app->toasts.clear();
      const size_t history = app->store.recent.size();
      app->play_item(item, "");
      hand_overs_looked_at();
      EXPECT_FALSE(app->now_playing);
      if (!c.refused) {
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(launched[0], std::to_string(static_cast<int>(choice)) + " " + c.url + " X");
        continue;
      }
      EXPECT_TRUE(launched.empty());
      EXPECT_EQ(notices(), std::vector<std::string>{*c.refused});
      EXPECT_EQ(app->toasts.back().kind, ToastKind::Error);
      EXPECT_EQ(app->store.recent.size(), history);
    }

    // "Open in …" from the player screen, after the built-in player refused it.
    app->store.settings.player = PlayerChoice::Auto;
    app->play_item(item, "");
    launched.clear();
    app->toasts.clear();
    app->apply(player_intent::OpenExternal{});
    hand_overs_looked_at();
    if (c.refused) {
      EXPECT_TRUE(launched.empty());
      EXPECT_EQ(notices(), std::vector<std::string>{*c.refused});
    } else {
      EXPECT_EQ(launched.size(), 1u);
    }
    app->stop_playback();
  }
}

TEST_F(AppPlayback, ReturnScreenAndHistory) {
  app->screen = Screen{Screen::Kind::Favorites};
  app->play_item(channel(0), "");
  app->play_item(channel(1), "");  // from the player screen: the first page stays
  EXPECT_EQ(app->now_playing->return_screen, Screen{Screen::Kind::Favorites});
  app->leave_player_view();
  EXPECT_EQ(app->screen, Screen{Screen::Kind::Favorites});
  ASSERT_TRUE(app->now_playing);  // goes on in the mini player

  app->screen = Screen::home();
  app->store.active.reset();
  const size_t history = app->store.recent.size();
  app->play_item(movie(0), "");
  EXPECT_EQ(app->now_playing->return_screen, Screen::home());
  EXPECT_EQ(app->store.recent.size(), history);  // no active playlist: no history
}

TEST_F(AppPlayback, AnItemWithoutAddressOpensItsDetails) {
  ItemFields series_fields = item_fields(movie(0));
  series_fields.url.clear();
  Item series = make_item(series_fields);
  app->play_item(series, "");
  EXPECT_TRUE(player.loads.empty());
  EXPECT_FALSE(app->now_playing);
  EXPECT_EQ(app->screen, Screen::home());
}

TEST_F(AppPlayback, OtherPlayersGetTheStream) {
  app->store.settings.player = PlayerChoice::Vlc;
  app->play_item(channel(3), "");
  EXPECT_TRUE(launched.empty());  // not before the look at its address
  hand_overs_looked_at();
  EXPECT_TRUE(player.loads.empty());
  EXPECT_FALSE(app->now_playing);
  EXPECT_EQ(app->screen, Screen::home());
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0], "2 " + std::string(channel(3).url()) + " Channel 3");  // the stream's own address
  EXPECT_EQ(last_notice(), "Opening “Channel 3” in VLC");
  EXPECT_EQ(app->toasts.back().kind, ToastKind::Success);
  EXPECT_EQ(app->store.recent.front().item.key(), "live:3");
  // A long name is shortened so that the notice still says where it opens.
  ItemFields long_fields = item_fields(channel(3));
  long_fields.name = std::string(300, 'N');
  app->play_item(make_item(long_fields), "");
  hand_overs_looked_at();
  EXPECT_EQ(last_notice(), "Opening “" + std::string(kNameInSentenceClusters, 'N') + "…” in VLC");

  app->store.settings.player = PlayerChoice::Mpv;
  app->play_item(channel(4), "");
  hand_overs_looked_at();
  EXPECT_EQ(last_notice(), "mpv isn't installed. Install it, or pick another player in Settings.");
  EXPECT_EQ(app->toasts.back().kind, ToastKind::Error);
  EXPECT_EQ(app->store.recent.front().item.key(), "live:3");  // no history for a failed start
}

TEST_F(AppPlayback, WithoutTheBuiltInPlayerEveryChoiceGoesOutside) {
  app->player.reset();
  app->store.settings.player = PlayerChoice::Builtin;
  app->play_item(channel(0), "");
  hand_overs_looked_at();
  EXPECT_EQ(launched.size(), 1u);
  EXPECT_FALSE(app->now_playing);
}

// The built-in player starts after the window's first frame; the user may
// ask for a stream before it is ready.
struct AppPlaybackWhileThePlayerStarts : AppPlayback {
  AppPlaybackWhileThePlayerStarts() { player_ready_at_start = false; }
  void player_start_ends() {
    harness.jobs->run(JobKind::PlayerStart);
    frame();
  }
};

TEST_F(AppPlaybackWhileThePlayerStarts, AStreamAskedForWaitsForThePlayerAndThenPlays) {
  ASSERT_EQ(app->store.settings.player, PlayerChoice::Auto);
  app->screen = Screen::browse_of(ItemKind::Live);
  app->play_item(channel(2), "");
  // Not sent to another program: the session waits, opening.
  EXPECT_TRUE(launched.empty());
  ASSERT_TRUE(app->now_playing);
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Opening);
  EXPECT_EQ(app->screen, Screen::player());
  EXPECT_EQ(app->store.recent.front().item.key(), "live:2");
  EXPECT_TRUE(player.loads.empty());
  // The volume changed while it waited.
  app->set_player_volume(60);

  player_start_ends();
  EXPECT_EQ(app->player.get(), harness.player.get());
  EXPECT_EQ(player.loads, (std::vector<Load>{{std::string(kServer) + "/live/u/p/2.m3u8", "Channel 2"}}));
  EXPECT_EQ(player.last_set("volume"), std::to_string(60.0));
  EXPECT_TRUE(app->now_playing);
}

TEST_F(AppPlaybackWhileThePlayerStarts, AnAddressThePlayerMayNotOpenFailsAtOnceAndIsNeverLoaded) {
  app->play_item(make_item({.key = "x", .kind = ItemKind::Live, .name = "X", .url = "file:///etc/passwd"}), "");
  ASSERT_TRUE(app->now_playing);
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Failed);
  player_start_ends();
  EXPECT_TRUE(player.loads.empty());
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Failed);
}

TEST_F(AppPlaybackWhileThePlayerStarts, AStreamStoppedBeforeThePlayerIsReadyIsNotOpened) {
  app->play_item(channel(1), "");
  app->stop_playback();
  player_start_ends();
  EXPECT_EQ(app->player.get(), harness.player.get());
  EXPECT_TRUE(player.loads.empty());
  EXPECT_FALSE(app->now_playing);
}

TEST_F(AppPlaybackWhileThePlayerStarts, WhenThePlayerCannotStartTheWaitingStreamGoesOutside) {
  harness.player_start_error = "libmpv.so.2 wasn't found next to the app.";
  app->screen = Screen::browse_of(ItemKind::Live);
  app->play_item(channel(3), "");
  EXPECT_TRUE(launched.empty());
  player_start_ends();
  EXPECT_EQ(app->player_error, "libmpv.so.2 wasn't found next to the app.");
  hand_overs_looked_at();
  // Where the stream would have gone had that been known: the automatic choice's other program.
  EXPECT_EQ(launched, std::vector<std::string>{"0 " + std::string(channel(3).url()) + " Channel 3"});
  EXPECT_FALSE(app->now_playing);
  EXPECT_EQ(app->screen, Screen::browse_of(ItemKind::Live));
}

TEST_F(AppPlayback, ReopeningUsesTheRulesAgain) {
  app->screen = Screen::browse_of(ItemKind::Live);
  app->play_item(channel(0), "");
  app->leave_player_view();
  app->hls_failed_hosts.insert("tv.example:8080");
  app->reopen_in_builtin_player();
  EXPECT_EQ(player.loads.back().url, channel(0).url());
  EXPECT_EQ(app->screen, Screen::player());
  EXPECT_EQ(app->now_playing->return_screen, Screen::browse_of(ItemKind::Live));

  // Changed to another program meanwhile: it gets the item, the old session stays.
  app->store.settings.player = PlayerChoice::Vlc;
  app->reopen_in_builtin_player();
  hand_overs_looked_at();
  EXPECT_EQ(launched.size(), 1u);
  EXPECT_EQ(app->screen, Screen::player());
  EXPECT_EQ(player.loads.size(), 2u);
}

// Player opened on Live TV, left, then opened again from the mini player
// over Movies: Back returns to Movies.
TEST_F(AppPlayback, BackGoesToThePageThePlayerWasOpenedAgainFrom) {
  app->screen = Screen::browse_of(ItemKind::Live);
  app->play_item(channel(0), "");
  app->leave_player_view();
  app->screen = Screen::browse_of(ItemKind::Movie);
  app->apply(player_intent::OpenFullPlayer{});
  EXPECT_EQ(app->screen, Screen::player());
  app->apply(player_intent::OpenFullPlayer{});  // asked twice in one frame
  app->leave_player_view();
  EXPECT_EQ(app->screen, Screen::browse_of(ItemKind::Movie));
}

// A live stream keeps nothing behind what plays and reads ahead a short
// while; a film keeps its buffer for seeking. Set again before every load.
TEST_F(AppPlayback, EachLoadBoundsThePlayersBuffer) {
  app->store.settings.live_ts_only = true;
  app->play_item(channel(0), "");
  EXPECT_EQ(player.last_set("demuxer-max-back-bytes"), "0");
  EXPECT_EQ(player.last_set("demuxer-donate-buffer"), "no");
  EXPECT_EQ(player.last_set("cache-secs"), "20");
  EXPECT_EQ(player.last_set("demuxer-max-bytes"), "32MiB");
  app->play_item(movie(0), "");
  EXPECT_EQ(player.last_set("demuxer-max-back-bytes"), "50MiB");
  EXPECT_EQ(player.last_set("demuxer-donate-buffer"), "yes");
  EXPECT_EQ(player.last_set("demuxer-max-bytes"), "96MiB");
  app->play_item(channel(1), "");
  event(MpvEventKind::Loaded);
  frame();
  player.properties_set.clear();
  event(MpvEventKind::Ended);  // reconnected after its pause
  frame();
  frame(now + 1);
  ASSERT_EQ(player.loads.size(), 4u);
  EXPECT_EQ(player.last_set("demuxer-max-back-bytes"), "0");
}

TEST_F(AppPlayback, SteppingThroughChannels) {
  app->play_item(channel(4), "");
  app->step_channel(+1);  // the last wraps to the first
  EXPECT_EQ(app->now_playing->item.key(), "live:0");
  EXPECT_EQ(app->section_views[ItemKind::Live].selected, 0u);
  EXPECT_EQ(app->now_playing->subtitle, "");
  app->step_channel(-1);  // and back
  EXPECT_EQ(app->now_playing->item.key(), "live:4");
  app->step_channel(-7);
  EXPECT_EQ(app->now_playing->item.key(), "live:2");

  // The Live TV page shows G1 only (channels 1 and 4): stepping follows it.
  app->section_view(ItemKind::Live).category = "G1";
  app->play_item(channel(1), "");
  app->step_channel(+1);
  EXPECT_EQ(app->now_playing->item.key(), "live:4");
  app->step_channel(+1);
  EXPECT_EQ(app->now_playing->item.key(), "live:1");
  // A channel the category hides steps through its own (G0: 0 and 3), or,
  // alone in its own, through every channel.
  app->play_item(channel(0), "");
  app->step_channel(+1);
  EXPECT_EQ(app->now_playing->item.key(), "live:3");
  app->play_item(channel(2), "");
  app->step_channel(+1);
  EXPECT_EQ(app->now_playing->item.key(), "live:3");
  // Alone in the category the page shows, it plays on whichever way.
  app->section_view(ItemKind::Live).category = "G2";
  app->play_item(channel(2), "");
  const size_t loads_alone = player.loads.size();
  for (const int64_t step : {+1, -1, +3}) {
    app->step_channel(step);
    EXPECT_EQ(app->now_playing->item.key(), "live:2") << step;
    EXPECT_EQ(app->player_channels(*app->catalog, app->now_playing->item).category, "G2");
  }
  EXPECT_EQ(player.loads.size(), loads_alone);
  // Played from a search that found it alone: the search narrows nothing.
  app->section_view(ItemKind::Live).category.reset();
  app->search = "channel 2";
  app->play_item(channel(2), "");
  app->step_channel(+1);
  EXPECT_EQ(app->now_playing->item.key(), "live:3");
  app->section_view(ItemKind::Live).category = "G1";
  app->search = "channel 4";
  app->play_item(channel(4), "");
  app->step_channel(+1);
  EXPECT_EQ(app->now_playing->item.key(), "live:1");
  app->search.clear();

  // A film does not step.
  const size_t loads = player.loads.size();
  app->play_item(movie(0), "");
  app->step_channel(+1);
  EXPECT_EQ(app->now_playing->item.key(), "movie:0");
  EXPECT_EQ(player.loads.size(), loads + 1);
}

TEST_F(AppPlayback, ChangingChannelMovesTheLiveTvSelectionByKey) {
  SectionViewState& view = app->section_view(ItemKind::Live);
  view.list_offset = 0;
  view.list_viewport = 2 * 58.0f;  // two rows show
  app->play_item(channel(1), "");
  app->step_channel(+1);
  EXPECT_EQ(view.selected, 2u);
  EXPECT_EQ(view.selected_key, "live:2");
  EXPECT_EQ(view.scroll_request, 58.0f);  // row 2 scrolled just into view
  view.scroll_request.reset();
  view.list_offset = 58.0f;  // the list was drawn scrolled to row 1
  app->play_channel(0);      // a row of the channel list over the player
  EXPECT_EQ(app->now_playing->item.key(), "live:0");
  EXPECT_EQ(view.selected_key, "live:0");
  EXPECT_EQ(view.scroll_request, 0.0f);

  // A refresh that reorders the channels keeps the playing one chosen.
  app->refresh_playlist();
  ASSERT_TRUE(app->loading);
  Catalog reordered = playback_catalog(5, 2);
  std::vector<Item> reversed(reordered.live.items.rbegin(), reordered.live.items.rend());
  reordered.live = build_section(std::move(reversed), {});
  app->sender().send(msg::PlaylistLoaded{std::move(reordered), 1, false, false, app->loading->load_number});
  frame();
  ASSERT_TRUE(app->section_views[ItemKind::Live].selected);
  EXPECT_EQ(app->catalog->live.items[*app->section_views[ItemKind::Live].selected].key(), "live:0");
}

TEST_F(AppPlayback, EveryLoadStartsAtNormalSpeed) {
  app->play_item(movie(0), "");
  app->set_speed(2.0);
  app->play_item(channel(0), "");
  EXPECT_EQ(player.last_set("speed"), "1");
}

TEST_F(AppPlayback, StoppingEndsTheSession) {
  app->screen = Screen::browse_of(ItemKind::Movie);
  app->play_item(movie(0), "");
  app->toggle_fullscreen();
  app->seek_drag = 0.5f;
  app->stop_playback();
  EXPECT_EQ(player.commands.back(), std::vector<std::string>{"stop"});
  EXPECT_FALSE(app->now_playing);
  EXPECT_EQ(app->screen, Screen::browse_of(ItemKind::Movie));
  EXPECT_FALSE(app->fullscreen);
  EXPECT_TRUE(app->window_requests.leave_fullscreen);
  EXPECT_FALSE(app->seek_drag);

  // Leaving a player screen without a session shows Home, leaving full screen first.
  app->screen = Screen::player();
  app->toggle_fullscreen();
  app->window_requests = {};
  app->leave_player_view();
  EXPECT_EQ(app->screen, Screen::home());
  EXPECT_TRUE(app->window_requests.leave_fullscreen);
}

// What stopped streams held goes back to the system once, 5 s after the last
// of a run of channel changes, on a job, then each minute while a stream
// plays; stopping counts as a change.
TEST_F(AppPlayback, StoppedStreamsMemoryGoesBackOnceTheChangesStop) {
  app->play_item(channel(0), "");
  for (double at : {101.0, 102.0, 103.0}) {
    frame(at);
    app->step_channel(+1);
  }
  frame(107.9);
  EXPECT_EQ(harness.jobs->count(JobKind::MemoryGiveBack), 0u);
  EXPECT_LE(frame(107.9), std::chrono::milliseconds(100));  // a frame is asked for in time
  frame(108.0);
  ASSERT_EQ(harness.jobs->count(JobKind::MemoryGiveBack), 1u);
  EXPECT_EQ(memory_given_back, 0);  // not on the interface thread
  harness.jobs->run(JobKind::MemoryGiveBack);
  EXPECT_EQ(memory_given_back, 1);
  // One stream playing on: nothing more goes back.
  frame(300.0);
  EXPECT_EQ(harness.jobs->count(JobKind::MemoryGiveBack), 0u);

  app->stop_playback();
  EXPECT_GT(frame(304.0), std::chrono::milliseconds(0));
  EXPECT_EQ(harness.jobs->count(JobKind::MemoryGiveBack), 0u);
  frame(305.0);
  EXPECT_EQ(harness.jobs->count(JobKind::MemoryGiveBack), 1u);
  harness.jobs->run(JobKind::MemoryGiveBack);
  // Nothing plays: nothing more is freed.
  EXPECT_EQ(frame(600.0), std::chrono::milliseconds(20'000));
  EXPECT_EQ(harness.jobs->count(JobKind::MemoryGiveBack), 0u);
  EXPECT_EQ(memory_given_back, 2);
}

TEST_F(AppPlayback, LoadedChoosesTracksAndPictureMode) {
  Track english_sub;
  english_sub.kind = "sub";
  english_sub.id = 3;
  english_sub.lang = "eng";
  Track en_sub = english_sub;
  en_sub.id = 4;
  en_sub.lang = "en";
  Track audio = english_sub;
  audio.kind = "audio";
  audio.id = 7;
  audio.lang = "FRE";
  player.set_tracks({english_sub, en_sub, audio});

  app->store.settings.sub_lang = "EN";  // matches "en", not "eng"
  app->store.settings.audio_lang = "fre";
  app->aspect = AspectMode::Ratio4x3;
  app->play_item(channel(0), "");
  event(MpvEventKind::Loaded);
  frame();
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Playing);
  EXPECT_EQ(app->now_playing->fallback_url, channel(0).url());  // kept: a reconnection may still need it
  EXPECT_EQ(player.last_set("sid"), "4");
  EXPECT_EQ(player.last_set("aid"), "7");
  EXPECT_EQ(player.last_set("video-aspect-override"), "4:3");
  EXPECT_EQ(player.last_set("panscan"), "0");
  EXPECT_EQ(player.last_set("keepaspect"), "yes");
  EXPECT_EQ(app->tracks.size(), 3u);

  // Subtitles off wins over the language; no match leaves the player's choice.
  player.properties_set.clear();
  app->store.settings.subs_off = true;
  app->store.settings.audio_lang = "deu";
  event(MpvEventKind::Loaded);
  frame();
  EXPECT_EQ(player.last_set("sid"), "no");
  EXPECT_EQ(player.last_set("aid"), "");
}

TEST_F(AppPlayback, FailedHlsFallsBackSilentlyOnce) {
  app->play_item(channel(0), "");
  event(MpvEventKind::Failed, "loading failed");
  frame();
  ASSERT_EQ(player.loads.size(), 2u);
  EXPECT_EQ(player.loads[1], (Load{std::string(channel(0).url()), "Channel 0"}));
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Opening);
  EXPECT_EQ(app->now_playing->url, channel(0).url());
  EXPECT_FALSE(app->now_playing->fallback_url);
  EXPECT_TRUE(app->hls_failed_hosts.contains("tv.example:8080"));
  EXPECT_TRUE(app->toasts.empty());

  event(MpvEventKind::Failed, "loading failed");
  frame();
  EXPECT_EQ(app->now_playing->status, (PlaybackStatus{PlaybackState::Failed, kLoadingFailed}));
  EXPECT_EQ(player.loads.size(), 2u);

  // The next channel on the server starts on its own address.
  app->play_item(channel(1), "");
  EXPECT_EQ(player.loads.back().url, channel(1).url());

  // A reconnection falls back the same way. The channel played on its HLS form and broke off: the next try asks
  // that form again after its pause; when that load fails, its own address is tried at once and kept for the run.
  app->hls_failed_hosts.clear();
  app->play_item(channel(2), "");
  const std::string hls = *hls_form(channel(2).url());
  ASSERT_EQ(player.loads.back().url, hls);
  event(MpvEventKind::Loaded);
  frame();
  event(MpvEventKind::Failed, "loading failed");
  frame();
  const size_t broke = player.loads.size();
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Opening);
  for (int step = 1; player.loads.size() == broke && step <= 100; ++step) frame(now + 0.1);
  ASSERT_EQ(player.loads.size(), broke + 1);
  EXPECT_EQ(player.loads.back().url, hls);
  event(MpvEventKind::Failed, "loading failed");  // the playlist now answers 404
  frame();
  ASSERT_EQ(player.loads.size(), broke + 2);
  EXPECT_EQ(player.loads.back().url, channel(2).url());
  EXPECT_TRUE(app->now_playing->reconnecting);
  EXPECT_TRUE(app->hls_failed_hosts.contains("tv.example:8080"));
  EXPECT_TRUE(app->toasts.empty());
  // It plays there; the next break is tried on that address too.
  event(MpvEventKind::Loaded);
  frame();
  event(MpvEventKind::Ended);
  frame();
  const size_t again = player.loads.size();
  for (int step = 1; player.loads.size() == again && step <= 100; ++step) frame(now + 0.1);
  ASSERT_EQ(player.loads.size(), again + 1);
  EXPECT_EQ(player.loads.back().url, channel(2).url());
}

// A provider that answers each try and cuts it short: every try waits for
// its pause, the pauses double up to 4 s, and the tries end a minute after the
// break, with the dialog.
TEST_F(AppPlayback, ReconnectionsArePacedAndEndAfterAMinute) {
  app->store.settings.live_ts_only = true;
  app->play_item(channel(0), "");
  event(MpvEventKind::Loaded);
  frame();
  event(MpvEventKind::Ended);
  frame();
  const double broke = now;
  std::vector<double> pauses;
  while (app->now_playing->status.state == PlaybackState::Opening && pauses.size() < 40) {
    EXPECT_TRUE(app->now_playing->reconnecting);  // the screen says "Reconnecting…" and how long
    EXPECT_EQ(reconnecting_seconds(*app->now_playing, now), now - broke);
    const double ended = now;
    const size_t loads = player.loads.size();
    for (int step = 1; player.loads.size() == loads && step <= 100; ++step) frame(ended + 0.1 * step);
    ASSERT_EQ(player.loads.size(), loads + 1);
    EXPECT_EQ(player.loads.back().url, channel(0).url());
    pauses.push_back(now - ended);
    event(MpvEventKind::Loaded);
    frame();
    event(MpvEventKind::Ended);
    frame();
  }
  ASSERT_GE(pauses.size(), 3u);
  EXPECT_NEAR(pauses[0], 1.0, 0.01);
  EXPECT_NEAR(pauses[1], 2.0, 0.01);
  for (size_t i = 2; i < pauses.size(); ++i) EXPECT_NEAR(pauses[i], 4.0, 0.01) << i;
  const PlaybackStatus stopped{PlaybackState::Failed,
                               std::string("The channel stopped broadcasting from ") + kServer + "."};
  EXPECT_EQ(app->now_playing->status, stopped);
  EXPECT_GE(now - broke, 60.0);
  EXPECT_LT(now - broke, 64.1);
  EXPECT_EQ(reconnecting_seconds(*app->now_playing, now), std::nullopt);
  EXPECT_EQ(harness.jobs->count(JobKind::AddressCheck), 0u);  // an end needs no look at the address

  // A try that never opens nor fails (a server that answers a byte at a
  // time) ends too, a minute after it began.
  app->play_item(channel(0), "");
  event(MpvEventKind::Loaded);
  frame();
  event(MpvEventKind::Ended);
  frame();
  const size_t before = player.loads.size();
  const double hung = now + 1.0;
  frame(hung);
  ASSERT_EQ(player.loads.size(), before + 1);  // the try under way
  frame(hung + 59.9);
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Opening);
  const size_t commands = player.commands.size();
  frame(hung + 60.0);
  EXPECT_EQ(app->now_playing->status, stopped);
  ASSERT_EQ(player.commands.size(), commands + 1);
  EXPECT_EQ(player.commands.back(), std::vector<std::string>{"stop"});

  // A film that ends is finished, not reloaded.
  const size_t loads = player.loads.size();
  app->play_item(movie(0), "");
  event(MpvEventKind::Ended);
  frame(now + 10);
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Finished);
  EXPECT_EQ(player.loads.size(), loads + 1);
}

// The provider away for 35 s: "Reconnecting…" all along, no dialog, and it
// plays again at the first try after its return.
TEST_F(AppPlayback, ALiveChannelRidesOutAnOutage) {
  app->store.settings.live_ts_only = true;
  app->play_item(channel(0), "");
  event(MpvEventKind::Loaded);
  picture(10, 5.0);
  frame();
  event(MpvEventKind::Failed, "loading failed");
  frame();
  const double broke = now;
  const double back = broke + 35.0;
  refuse_tries_until(back, "refused the connection");
  EXPECT_GE(player.loads.size(), 10u);
  // Back: the next try comes within the longest pause.
  size_t loads = player.loads.size();
  while (player.loads.size() == loads && now < back + 10.0) frame(now + 0.1);
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Opening);
  EXPECT_LE(now - back, 4.0 + 0.01);
  event(MpvEventKind::Loaded);
  picture(11, 0.5);
  frame(now + 1);
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Playing);
  EXPECT_EQ(app->now_playing->reconnect_attempts, 0u);
  EXPECT_TRUE(app->now_playing->broken_since);  // pictures alone don't end the break: 10 s of playback do
  picture(12, 10.5);
  frame(now + 10);
  EXPECT_EQ(app->now_playing->broken_since, std::nullopt);
  EXPECT_TRUE(app->toasts.empty());
  EXPECT_EQ(harness.jobs->count(JobKind::AddressCheck), 0u);

  // Gone for good: a minute of tries, then the dialog with the player's reason.
  event(MpvEventKind::Failed, "loading failed");
  frame();
  const double gone = now;
  refuse_tries_until(gone + 70.0, "loading failed");
  EXPECT_EQ(app->now_playing->status, (PlaybackStatus{PlaybackState::Failed, kLoadingFailed}));
  EXPECT_GE(now - gone, 60.0);

  // Try again while it is still away: the same dialog, with no new look at the address.
  const size_t looks = harness.jobs->count(JobKind::AddressCheck);
  app->reopen_in_builtin_player();
  event(MpvEventKind::Failed, "refused the connection");
  frame();
  EXPECT_EQ(app->now_playing->status, (PlaybackStatus{PlaybackState::Failed, kLoadingFailed}));
  EXPECT_EQ(harness.jobs->count(JobKind::AddressCheck), looks);
}

TEST_F(AppPlayback, AFilmCutOffGoesOnWhereItStopped) {
  app->play_item(movie(0), "");
  event(MpvEventKind::Loaded);
  player.f64["duration"] = 7200.0;
  player.f64["time-pos"] = 1200.0;
  frame();
  // The provider drops it at 20 minutes: tried again there, as a channel is.
  event(MpvEventKind::Ended);
  frame();
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Opening);
  EXPECT_TRUE(app->now_playing->reconnecting);  // "Reconnecting…"
  frame(now + 1);
  ASSERT_EQ(player.loads.size(), 2u);
  // It pauses on the last picture, not black.
  EXPECT_EQ(player.loads[1], (Load{std::string(movie(0).url()), "Movie 0", 1200.0, true}));
  // Still down: the tries after their pauses, all from the same place (the
  // loads under way read no position), then the dialog names the lost
  // connection, whatever the last try said, and no look replaces it.
  player.f64.erase("time-pos");
  const PlaybackStatus lost{PlaybackState::Failed, kFilmBrokeOffMessage, false, true};
  event(MpvEventKind::Failed, "loading failed");
  refuse_tries_until(now + 70.0, "refused the connection");
  EXPECT_GE(player.loads.size(), 10u);
  for (size_t i = 1; i < player.loads.size(); ++i) EXPECT_EQ(player.loads[i].start, 1200.0) << i;
  EXPECT_EQ(app->now_playing->status, lost);
  EXPECT_EQ(app->now_playing->address_look, AddressLook::None);
  EXPECT_EQ(harness.jobs->count(JobKind::AddressCheck), 0u);

  // "Try again" while the server is still away: the same lost connection,
  // still at 20 minutes, with no look at the address.
  for (int again = 0; again < 2; ++again) {
    app->reopen_in_builtin_player();
    EXPECT_EQ(player.loads.back().start, 1200.0);
    event(MpvEventKind::Failed, "loading failed");
    frame();
    EXPECT_EQ(app->now_playing->status, lost);
    EXPECT_EQ(film_position_reached(*app->now_playing), 1200.0);
    EXPECT_EQ(harness.jobs->count(JobKind::AddressCheck), 0u);
  }

  // Back: "Try again" goes on from there too; the film then really ends, and
  // "Watch again" starts it over.
  app->reopen_in_builtin_player();
  EXPECT_EQ(player.loads.back().start, 1200.0);
  event(MpvEventKind::Loaded);
  player.f64["time-pos"] = 7197.0;
  frame();
  event(MpvEventKind::Ended);
  frame();
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Finished);
  app->reopen_in_builtin_player();
  EXPECT_EQ(player.loads.back().start, std::nullopt);

  // Cut off again and again, never playing on for long: after the policy's
  // minute the dialog says so.
  event(MpvEventKind::Loaded);
  player.f64["time-pos"] = 600.0;
  frame();
  const double first_cut = now;
  for (int end = 0; end < 40; ++end) {
    event(MpvEventKind::Ended);
    frame();
    if (app->now_playing->status.state == PlaybackState::Failed) break;
    frame(now + 4);
    event(MpvEventKind::Loaded);
    player.f64["time-pos"] = 700.0 + 100.0 * end;
    frame();
  }
  EXPECT_EQ(app->now_playing->status, lost);
  EXPECT_GE(now - first_cut, 60.0);
}

TEST_F(AppPlayback, AResumedFilmCutOffAgainSoonIsNotFinished) {
  app->play_item(movie(0), "");
  event(MpvEventKind::Loaded);
  player.f64["duration"] = 7200.0;
  player.f64["time-pos"] = 1200.0;
  frame();
  event(MpvEventKind::Ended);
  frame();
  frame(now + 1);
  ASSERT_EQ(player.loads.back().start, 1200.0);
  // Resumed, and cut off again 4 s later: tried again from there.
  event(MpvEventKind::Loaded);
  player.f64["time-pos"] = 1204.0;
  frame();
  event(MpvEventKind::Ended);
  frame();
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Opening);
  EXPECT_TRUE(app->now_playing->reconnecting);
  frame(now + 2);
  EXPECT_EQ(player.loads.size(), 3u);
  EXPECT_EQ(player.loads.back().start, 1204.0);
}

TEST_F(AppPlayback, WhenAFilmHasReallyEnded) {
  struct Case {
    const char* name;
    double duration, position;
    std::optional<double> resumed_at;
    bool ended;
  } cases[] = {
      {"at its end", 7200, 7196, std::nullopt, true},
      {"twenty minutes in", 7200, 1200, std::nullopt, false},
      {"no duration", 0, 1200, std::nullopt, true},
      {"resumed, then cut off 3 s later", 7200, 1203, 1200.0, false},
      {"resumed, then cut off 4 s later", 7200, 1204, 1200.0, false},
      {"resumed, then cut off later", 7200, 1500, 1200.0, false},
      {"resumed, then at its end", 7200, 7197, 1200.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NowPlaying session;
    session.resume_at = c.resumed_at;
    session.duration_seen = c.duration;
    session.position_seen = c.position;
    EXPECT_EQ(film_really_ended(session), c.ended);
  }
  // A load that read no position yet: where it was asked to start counts.
  NowPlaying opening;
  opening.resume_at = 1200.0;
  EXPECT_EQ(film_position_reached(opening), 1200.0);
  EXPECT_TRUE(film_really_ended(opening));  // no duration known
}

TEST_F(AppPlayback, AChannelThatNeverOpenedFailsAtOnceWithWhatALookFinds) {
  app->store.settings.live_ts_only = true;
  address_answer = {AddressCheck::Outcome::Answered, 404};
  app->play_item(channel(2), "");
  harness.jobs->drop(JobKind::Guide);
  event(MpvEventKind::Failed, "loading failed");
  frame();
  EXPECT_EQ(app->now_playing->status, (PlaybackStatus{PlaybackState::Failed, kLoadingFailed}));
  EXPECT_EQ(player.loads.size(), 1u);
  // The look runs on a job; its answer replaces the player's words.
  ASSERT_EQ(harness.jobs->count(JobKind::AddressCheck), 1u);
  harness.jobs->run(JobKind::AddressCheck);
  EXPECT_EQ(addresses_checked, std::vector<std::string>{std::string(channel(2).url())});
  frame();
  EXPECT_EQ(app->now_playing->status.message,
            "The provider http://tv.example:8080 has no stream at this address (HTTP 404). The channel may have been "
            "removed: refresh the playlist.");

  // Nothing better found, a look that failed, an answer about an earlier
  // play: libmpv's words stay.
  address_answer = {AddressCheck::Outcome::Answered, 200};
  app->play_item(movie(0), "");
  event(MpvEventKind::Failed, "unrecognized file format");
  frame();
  harness.jobs->run(JobKind::AddressCheck);
  frame();
  EXPECT_EQ(app->now_playing->status.message, std::string("unrecognized file format (") + kServer + ")");
  app->play_item(movie(1), "");
  event(MpvEventKind::Failed, "loading failed");
  frame();
  harness.jobs->fail(JobKind::AddressCheck);
  frame();
  EXPECT_EQ(app->now_playing->status.message, kLoadingFailed);
  address_answer = {AddressCheck::Outcome::Refused, 0};
  app->play_item(movie(0), "");
  event(MpvEventKind::Failed, "loading failed");
  frame();
  app->play_item(movie(1), "");  // the user moved on before the answer came
  event(MpvEventKind::Failed, "loading failed");
  frame();
  ASSERT_EQ(harness.jobs->jobs.size(), 2u);
  harness.jobs->jobs.erase(harness.jobs->jobs.begin() + 1);
  harness.jobs->run(JobKind::AddressCheck);
  frame();
  EXPECT_EQ(app->now_playing->status.message, kLoadingFailed);

  // A server that sends the stream to a local file was refused: the dialog
  // says so, and offers no second try.
  address_answer = {AddressCheck::Outcome::RedirectedAway, 0, "file"};
  app->play_item(movie(0), "");
  event(MpvEventKind::Failed, "loading failed");
  frame();
  harness.jobs->run(JobKind::AddressCheck);
  frame();
  EXPECT_EQ(app->now_playing->status,
            (PlaybackStatus{PlaybackState::Failed,
                            "The server http://tv.example:8080 sent this stream to a file:// address, which Kerno "
                            "doesn't open.",
                            true}));

  // Only http and https addresses are looked at.
  ItemFields rtmp = item_fields(movie(0));
  rtmp.url = "rtmp://tv.example/live/1";
  app->play_item(make_item(rtmp), "");
  event(MpvEventKind::Failed, "loading failed");
  frame();
  EXPECT_EQ(harness.jobs->count(JobKind::AddressCheck), 0u);
}

// A provider whose stream leads to a local file, by a redirect or through its
// playlist's entries: the built-in player's dialog and another player are
// refused with the same sentence, Back only, and no program is started.
TEST_F(AppPlayback, AnAddressThatLeadsToALocalFileGoesToNoPlayer) {
  testing::FakeProvider provider;
  auto playlist = [](std::string body) {
    testing::FakeAnswer answer;
    answer.body = std::move(body);
    answer.content_type = "application/vnd.apple.mpegurl";
    return answer;
  };
  provider.set_path("/movie/u/p/1.mkv", testing::redirect_answer("/to-file"));
  provider.set_path("/to-file", testing::redirect_answer("file:///etc/passwd"));
  provider.set_path("/movie/u/p/2.m3u8",
                    playlist("#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4,\nseg0.ts\n#EXTINF:4,\nfile:///etc/passwd\n"));
  // Named as a film, sent as a playlist; its variant's own list names a local file as its map.
  provider.set_path("/movie/u/p/3.mkv", playlist("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nlow/index.m3u8\n"));
  provider.set_path("/movie/u/p/low/index.m3u8",
                    playlist("#EXTM3U\n#EXT-X-MAP:URI=\"file:///etc/passwd\"\n#EXTINF:4,\nseg0.ts\n"));
  testing::FakeAnswer film;
  for (int packet = 0; packet < 30; ++packet) film.body += '\x47' + std::string(187, '\0');
  provider.set_path("/movie/u/p/4.mkv", film);
  real_look = true;
  real_launch = true;
  const std::filesystem::path opened = dir.path() / "opened.txt";
  const std::filesystem::path script = dir.path() / "player.sh";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >>'" << opened.string() << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  app->store.settings.custom_player = script.string();

  const std::string redirected =
      "The server " + provider.base() + " sent this stream to a file:// address, which Kerno doesn't open.";
  const std::string listed =
      "This stream's playlist at " + provider.base() + " leads to a file:// address, which Kerno doesn't open.";
  const struct {
    std::string path;
    std::string sentence;
  } cases[] = {{"/movie/u/p/1.mkv", redirected}, {"/movie/u/p/2.m3u8", listed}, {"/movie/u/p/3.mkv", listed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Item item = make_item({.key = "x" + c.path, .kind = ItemKind::Movie, .name = "X", .url = provider.url(c.path)});
    // The built-in player: the look after its failure names where it leads.
    app->store.settings.player = PlayerChoice::Auto;
    app->play_item(item, "");
    event(MpvEventKind::Failed, "loading failed");
    frame();
    harness.jobs->run(JobKind::AddressCheck);
    frame();
    EXPECT_EQ(app->now_playing->status, (PlaybackStatus{PlaybackState::Failed, c.sentence, true}));
    // "Open in …" from that dialog is looked at first, and refused the same way: the dialog says which program
    // wasn't opened (no VLC nor mpv here: the system's default app).
    app->apply(player_intent::OpenExternal{});
    hand_overs_looked_at();
    EXPECT_EQ(app->now_playing->status,
              (PlaybackStatus{PlaybackState::Failed,
                              "Kerno didn't open this stream in your default app. " + c.sentence, true}));
    app->stop_playback();

    // The custom program, chosen in Settings.
    app->store.settings.player = PlayerChoice::Custom;
    app->toasts.clear();
    app->play_item(item, "");
    hand_overs_looked_at();
    EXPECT_EQ(notices(), std::vector<std::string>{c.sentence});
    EXPECT_EQ(app->toasts.back().kind, ToastKind::Error);
    EXPECT_FALSE(app->now_playing);
  }

  // What the look could not read to its end goes to no program either: each says what could not be checked.
  testing::FakeAnswer evil = playlist("#EXTM3U\n#EXTINF:4,\nseg0.ts\n");
  evil.headers = {{"Content-Encoding", "x-evil"}};
  provider.set_path("/movie/u/p/5.mkv", evil);
  provider.set_path("/movie/u/p/6.mkv", playlist("[playlist]\nFile1=file:///etc/passwd\n"));
  testing::RawServer cut("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n#EXTM3U\n#EXTINF:4,\n");
  const struct {
    std::string url;
    std::string sentence;
  } unread[] = {
      {provider.url("/movie/u/p/5.mkv"), "The server " + provider.base() +
                                             " sent this stream in an encoding Kerno can't read (x-evil), so Kerno "
                                             "couldn't check it and didn't open it."},
      {provider.url("/movie/u/p/6.mkv"), listed},
      {cut.url("/movie/u/p/7.mkv"), "The server " + server_address(cut.url()) +
                                        " broke off its answer before Kerno could check this stream, so Kerno didn't "
                                        "open it."},
  };
  for (const auto& c : unread) {
    SCOPED_TRACE(c.url);
    app->toasts.clear();
    app->play_item(make_item({.key = c.url, .kind = ItemKind::Movie, .name = "X", .url = c.url}), "");
    EXPECT_EQ(notices(), std::vector<std::string>{"Checking \u201CX\u201D\u2026"});  // until the look ends
    hand_overs_looked_at();
    EXPECT_EQ(notices(), std::vector<std::string>{c.sentence});
  }
  EXPECT_TRUE(launched.empty());
  EXPECT_FALSE(std::filesystem::exists(opened));

  // A film that is what it says is handed over: the program gets its address.
  const Item fine = make_item({.key = "fine", .kind = ItemKind::Movie, .name = "Fine", .url = provider.url("/movie/u/p/4.mkv")});
  app->play_item(fine, "");
  hand_overs_looked_at();
  EXPECT_EQ(last_notice(), "Opening \u201CFine\u201D in player");
  ASSERT_TRUE(testing::wait_until([&] { return std::filesystem::exists(opened); }, std::chrono::seconds(20)));
  ASSERT_TRUE(testing::wait_until(
      [&] {
        std::ifstream in(opened);
        std::string line;
        return std::getline(in, line) && line == provider.url("/movie/u/p/4.mkv");
      },
      std::chrono::seconds(20)));
}

// The look before a hand-over shows while it runs and can be cancelled: from its notice, from the player's dialog,
// or by asking for another hand-over. A cancelled look starts nothing and says nothing, whenever its answer comes.
TEST_F(AppPlayback, ALookBeforeAHandOverShowsAndCanBeCancelled) {
  std::vector<const std::atomic<bool>*> flags;
  harness.jobs->jobs.clear();
  app->store.settings.player = PlayerChoice::Vlc;
  app->play_item(channel(1), "");
  ASSERT_TRUE(app->hand_over_check);
  EXPECT_EQ(notices(), std::vector<std::string>{"Checking \u201CChannel 1\u201D\u2026"});
  EXPECT_EQ(app->toasts.back().life, ToastLife::UntilDismissed);
  const std::shared_ptr<std::atomic<bool>> first = app->hand_over_check->cancelled;
  app->apply(PageIntent{ask::DismissNotice{0}});
  EXPECT_TRUE(first->load());
  EXPECT_FALSE(app->hand_over_check);
  EXPECT_TRUE(app->toasts.empty());
  hand_overs_looked_at();  // its answer comes after all
  EXPECT_TRUE(launched.empty());
  EXPECT_TRUE(app->toasts.empty());

  // A second hand-over replaces the first, which is cancelled; only the second starts its program.
  app->play_item(channel(1), "");
  const std::shared_ptr<std::atomic<bool>> replaced = app->hand_over_check->cancelled;
  app->play_item(channel(2), "");
  EXPECT_TRUE(replaced->load());
  EXPECT_EQ(notices(), std::vector<std::string>{"Checking \u201CChannel 2\u201D\u2026"});
  hand_overs_looked_at();
  EXPECT_EQ(launched, std::vector<std::string>{"2 " + std::string(channel(2).url()) + " Channel 2"});
  EXPECT_EQ(notices(), std::vector<std::string>{"Opening \u201CChannel 2\u201D in VLC"});

  // From the built-in player's failure dialog: the look belongs to that session, and Cancel ends it.
  app->store.settings.player = PlayerChoice::Auto;
  app->store.settings.live_ts_only = true;
  app->play_item(channel(3), "");
  event(MpvEventKind::Failed, "loading failed");
  frame();
  app->store.settings.player = PlayerChoice::Vlc;
  app->apply(player_intent::OpenExternal{});
  ASSERT_TRUE(app->hand_over_check);
  EXPECT_EQ(app->hand_over_check->session, app->now_playing->number);
  app->apply(player_intent::CancelHandOver{});
  EXPECT_FALSE(app->hand_over_check);
  hand_overs_looked_at();
  EXPECT_EQ(launched.size(), 1u);
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Failed);
  EXPECT_FALSE(app->now_playing->status.refused);  // Try again is still offered

  // A look that refuses from the dialog (the stream isn't there, or couldn't be read whole) says the chosen player
  // wasn't opened, and why, and keeps Try again.
  const std::string not_opened = "Kerno didn't open this stream in VLC. ";
  const struct {
    AddressCheck found;
    std::string why;
  } refusals[] = {
      {{AddressCheck::Outcome::Answered, 404}, *hand_over_refusal(channel(3).url(), {AddressCheck::Outcome::Answered, 404})},
      {{AddressCheck::Outcome::CutShort, 200}, *hand_over_refusal(channel(3).url(), {AddressCheck::Outcome::CutShort, 200})},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.why);
    address_answer = c.found;
    app->toasts.clear();
    app->apply(player_intent::OpenExternal{});
    hand_overs_looked_at();
    EXPECT_EQ(app->now_playing->status, (PlaybackStatus{PlaybackState::Failed, not_opened + c.why}));
    EXPECT_TRUE(app->toasts.empty());  // the dialog says it
  }
  EXPECT_EQ(launched.size(), 1u);
  // The notice for a look that could not run at all is the sentence a look that found nothing gets.
  app->toasts.clear();
  app->stop_playback();
  app->play_item(channel(4), "");
  harness.jobs->fail(JobKind::HandOverCheck);
  frame();
  EXPECT_EQ(notices(), std::vector<std::string>{"Kerno couldn't check the stream at " + std::string(kServer) +
                                                ", so it didn't open it."});
  EXPECT_EQ(launched.size(), 1u);
}

// "Open in …" while the built-in player streams stops it first: an account that allows one connection answers the
// look and then the other player. A refusal is then a notice.
TEST_F(AppPlayback, OpenInStopsTheBuiltInPlayerFirst) {
  app->store.settings.live_ts_only = true;
  app->play_item(channel(4), "");
  event(MpvEventKind::Loaded);
  frame();
  app->store.settings.player = PlayerChoice::Vlc;
  const Screen came_from = app->now_playing->return_screen;
  const size_t commands = player.commands.size();
  address_answer = {AddressCheck::Outcome::CutShort, 200};
  app->apply(player_intent::OpenExternal{});
  // Stopped before the look starts: the look is the only connection.
  ASSERT_EQ(player.commands.size(), commands + 1);
  EXPECT_EQ(player.commands.back(), std::vector<std::string>{"stop"});
  EXPECT_FALSE(app->now_playing);
  EXPECT_EQ(app->screen, came_from);
  ASSERT_EQ(harness.jobs->count(JobKind::HandOverCheck), 1u);
  hand_overs_looked_at();
  EXPECT_EQ(notices(), std::vector<std::string>{*hand_over_refusal(channel(4).url(), address_answer)});
  EXPECT_EQ(app->toasts.back().kind, ToastKind::Error);
  EXPECT_TRUE(launched.empty());
  // A waiting reconnection never starts the stream again behind the other player.
  app->store.settings.player = PlayerChoice::Auto;
  app->play_item(channel(4), "");
  event(MpvEventKind::Loaded);
  frame();
  event(MpvEventKind::Ended);
  frame();
  ASSERT_TRUE(app->now_playing->reconnect_at);
  app->store.settings.player = PlayerChoice::Vlc;
  address_answer = {AddressCheck::Outcome::Answered, 200};
  const size_t loads = player.loads.size();
  app->apply(player_intent::OpenExternal{});
  hand_overs_looked_at();
  frame(now + 10.0);
  EXPECT_EQ(player.loads.size(), loads);
  EXPECT_EQ(launched, std::vector<std::string>{"2 " + std::string(channel(4).url()) + " Channel 4"});
}

// The look after the built-in player's failure ends with its session: stopping, playing something else and closing
// the window each set its cancel, so its thread and its connection end at once, not at the look's deadline.
TEST_F(AppPlayback, ALookAfterAFailureEndsWithItsSession) {
  std::atomic<int> looks_running{0};
  std::atomic<int> looks_cancelled{0};
  look_instead = [&](const std::atomic<bool>* cancelled) {
    ++looks_running;
    const bool seen =
        cancelled != nullptr && testing::wait_until([&] { return cancelled->load(); }, std::chrono::seconds(20));
    if (seen) ++looks_cancelled;
    --looks_running;
    return AddressCheck{seen ? AddressCheck::Outcome::Cancelled : AddressCheck::Outcome::NoAnswer};
  };
  const struct {
    const char* name;
    std::function<void()> end;
  } ends[] = {
      {"stopped", [&] { app->stop_playback(); }},
      {"another play", [&] { app->play_item(channel(1), ""); }},
      {"the window closed", [&] { app->on_exit(false); }},  // last: nothing runs after it
  };
  int expected_cancels = 0;
  for (const auto& c : ends) {
    SCOPED_TRACE(c.name);
    app->play_item(movie(0), "");
    event(MpvEventKind::Failed, "loading failed");
    frame();
    auto job = std::find_if(harness.jobs->jobs.begin(), harness.jobs->jobs.end(),
                            [](const testing::QueuedJobs::Job& queued) { return queued.kind == JobKind::AddressCheck; });
    ASSERT_NE(job, harness.jobs->jobs.end());
    std::function<void()> body = std::move(job->body);
    harness.jobs->jobs.clear();
    std::atomic<bool> ended{false};
    std::thread look([&] {
      body();
      ended = true;
    });
    EXPECT_TRUE(testing::wait_until([&] { return looks_running.load() == 1; }, std::chrono::seconds(20)));
    c.end();
    EXPECT_TRUE(testing::wait_until([&] { return ended.load(); }, std::chrono::seconds(1)));
    look.join();
    EXPECT_EQ(looks_cancelled.load(), ++expected_cancels);
  }
}

// Each look asks as the player it looks for asks: the built-in player's failure as the built-in player (VLC's user
// agent), a hand-over as the program it goes to.
TEST_F(AppPlayback, EachLookAsksAsItsPlayerAsks) {
  app->players = DetectedPlayers{.vlc = "/usr/bin/vlc", .mpv = "/usr/bin/mpv"};
  const struct {
    PlayerChoice choice;
    std::string_view user_agent;
  } cases[] = {
      {PlayerChoice::Vlc, "VLC/3.0.21 LibVLC/3.0.21"}, {PlayerChoice::Mpv, "libmpv"},
      {PlayerChoice::Custom, kNeutralUserAgent},        {PlayerChoice::System, kNeutralUserAgent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.choice));
    app->store.settings.player = c.choice;
    user_agents_sent.clear();
    app->play_item(movie(0), "");
    hand_overs_looked_at();
    EXPECT_EQ(user_agents_sent, std::vector<std::string>{std::string(c.user_agent)});
  }
  app->store.settings.player = PlayerChoice::Auto;
  user_agents_sent.clear();
  app->play_item(movie(1), "");
  event(MpvEventKind::Failed, "loading failed");
  frame();
  harness.jobs->run(JobKind::AddressCheck);
  EXPECT_EQ(user_agents_sent, std::vector<std::string>{std::string(kStreamUserAgent)});
}

// A film's server back just before the minute since the break ran out: its
// header, read again at the server's pace, takes longer than what was left of
// that minute, and the try goes on until it opens; it resumes where it
// stopped, on the last picture meanwhile.
TEST_F(AppPlayback, AFilmsSlowReloadIsNotCutByTheMinuteSinceTheBreak) {
  app->play_item(movie(0), "");
  event(MpvEventKind::Loaded);
  player.f64["duration"] = 7200.0;
  player.f64["time-pos"] = 1200.0;
  frame();
  event(MpvEventKind::Ended);
  frame();
  const double broke = now;
  player.f64.erase("time-pos");
  refuse_tries_until(broke + 55.0, "refused the connection");
  // The server is back: the next try loads and reads slowly.
  const size_t loads = player.loads.size();
  while (player.loads.size() == loads && now < broke + 65.0) frame(now + 0.1);
  ASSERT_EQ(player.loads.size(), loads + 1);
  EXPECT_LT(now - broke, 60.0);
  const double began = now;
  frame(broke + 100.0);  // the old rule gave up at 60 + 25 s after the break
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Opening);
  EXPECT_TRUE(app->now_playing->reconnecting);
  frame(began + 50.0);
  event(MpvEventKind::Loaded);
  player.f64["time-pos"] = 1200.0;
  frame();
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Playing);
  EXPECT_EQ(player.loads.back(), (Load{std::string(movie(0).url()), "Movie 0", 1200.0, true}));
  EXPECT_TRUE(app->toasts.empty());
}

// A first load that neither opens nor fails (a server that drips its answer) fails after its minute, with the
// server named; one that opens in time, or a player still starting, is not cut short.
TEST_F(AppPlayback, AFirstLoadThatNeverOpensFailsAfterAMinute) {
  app->store.settings.live_ts_only = true;
  app->play_item(channel(1), "");
  const double started = now;
  frame(started + 59.0);
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Opening);
  const size_t commands = player.commands.size();
  frame(started + 60.5);
  EXPECT_EQ(app->now_playing->status,
            (PlaybackStatus{PlaybackState::Failed, std::string(kNeverStartedDetail) + " (" + kServer + ")"}));
  ASSERT_GT(player.commands.size(), commands);
  EXPECT_EQ(player.commands.back(), std::vector<std::string>{"stop"});

  app->play_item(channel(2), "");
  frame(now + 30.0);
  event(MpvEventKind::Loaded);
  frame(now + 60.0);
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Playing);
}

TEST_F(AppPlayback, WatchingForCountsOnTheAppsClock) {
  app->store.settings.live_ts_only = true;
  app->play_item(channel(0), "");
  frame(now + 3);  // opening takes a while: not counted
  EXPECT_EQ(watched_seconds(*app->now_playing, now), 0.0);
  event(MpvEventKind::Loaded);
  picture(1, 95000.0);  // the stream's clock says 26 hours
  frame();
  const double opened = now;
  player.f64["time-pos"] = 95065.0;
  frame(opened + 65);
  EXPECT_EQ(watched_seconds(*app->now_playing, now), 65.0);
  // Its timestamps start again: the count goes on.
  player.f64["time-pos"] = 0.2;
  frame(opened + 70);
  EXPECT_EQ(watched_seconds(*app->now_playing, now), 70.0);
  // A reconnection keeps counting, and so does trying the same channel again.
  event(MpvEventKind::Ended);
  frame(opened + 71);
  frame(opened + 72);
  event(MpvEventKind::Loaded);
  frame(opened + 73);
  EXPECT_EQ(watched_seconds(*app->now_playing, now), 73.0);
  app->reopen_in_builtin_player();
  EXPECT_EQ(watched_seconds(*app->now_playing, opened + 80), 80.0);
  // Another channel starts from nothing.
  app->step_channel(+1);
  EXPECT_EQ(watched_seconds(*app->now_playing, opened + 90), 0.0);
  // A clock that went back never counts below nothing.
  NowPlaying session;
  session.watching_since = 50.0;
  EXPECT_EQ(watched_seconds(session, 40.0), 0.0);
}

TEST_F(AppPlayback, EveryStartOfAChannelAsksForItsGuideOnce) {
  // Each way a channel starts: Home's "Continue watching" and the history
  // (PlayItem), search results and favourites (OnItem), the player's keys
  // and its channel list.
  struct Start {
    const char* path;
    std::function<void()> start;
    uint64_t stream;
  };
  const Start starts[] = {
      {"home", [&] { app->apply(PageIntent{ask::PlayItem{channel(1), ""}}); }, 1},
      {"search", [&] { app->apply(PageIntent{ask::OnItem{channel(2), ItemAction::Play, SelectShows::InLiveTv}}); },
       2},
      {"player key", [&] { app->player_keys({.right = KeyStroke::Press}); }, 3},
      {"channel list", [&] { app->apply(player_intent::PlayChannel{4}); }, 4},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.path);
    harness.jobs->jobs.clear();
    start.start();
    ASSERT_TRUE(app->now_playing);
    EXPECT_EQ(app->now_playing->item.stream_id(), start.stream);
    EXPECT_EQ(harness.jobs->count(JobKind::Guide), 1u);
    // The frames that follow, and the same channel started again while its
    // guide is on its way, ask for nothing more.
    frame();
    app->reopen_in_builtin_player();
    frame();
    EXPECT_EQ(harness.jobs->count(JobKind::Guide), 1u);
  }
  for (uint64_t stream : {1, 2, 3, 4}) EXPECT_TRUE(app->epg.contains(stream)) << stream;
  // A film has no guide.
  harness.jobs->jobs.clear();
  app->play_item(movie(0), "");
  EXPECT_EQ(harness.jobs->count(JobKind::Guide), 0u);
}

TEST_F(AppPlayback, WithoutASoundOutputPlaybackGoesOnSilentlyAndSaysSoOnce) {
  // The player found no sound output when it started: said with the first play.
  event(MpvEventKind::SoundFailed);
  frame();
  EXPECT_EQ(player.last_set("ao"), "null");
  EXPECT_TRUE(app->toasts.empty());
  app->play_item(movie(0), "");
  EXPECT_EQ(notices(), std::vector<std::string>{"No sound device: playing without sound."});
  app->play_item(movie(1), "");
  // A film whose sound output failed on the way still played to its end.
  event(MpvEventKind::SoundFailed);
  event(MpvEventKind::Ended);
  frame();
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Finished);
  EXPECT_EQ(notices().size(), 1u);
}

TEST_F(AppPlayback, ASoundOutputLostWhilePlayingIsToldThen) {
  app->play_item(movie(0), "");
  event(MpvEventKind::SoundFailed);
  event(MpvEventKind::Ended);
  frame();
  EXPECT_EQ(player.last_set("ao"), "null");
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Finished);
  EXPECT_EQ(notices(), std::vector<std::string>{"No sound device: playing without sound."});
}

TEST_F(AppPlayback, PlaybackThatRunsOnEarnsBackReconnections) {
  // A radio channel: sound only, no pictures ever painted.
  app->store.settings.live_ts_only = true;
  app->play_item(channel(0), "");
  double position = 0;
  for (int drop = 0; drop < 6; ++drop) {
    event(MpvEventKind::Loaded);
    player.f64["time-pos"] = position;
    frame(now + 1);
    player.f64["time-pos"] = position + 9.9;
    frame(now + 10);
    EXPECT_EQ(app->now_playing->reconnect_attempts, drop == 0 ? 0u : 1u);
    player.f64["time-pos"] = position + 10.0;
    frame(now + 1);
    EXPECT_EQ(app->now_playing->reconnect_attempts, 0u);
    event(MpvEventKind::Ended);
    frame(now + 1);
    EXPECT_EQ(app->now_playing->status.state, PlaybackState::Opening) << drop;
    position = 0;
  }
}

TEST_F(AppPlayback, ReadingsAreSafeNumbers) {
  app->play_item(movie(0), "");
  player.f64["time-pos"] = std::numeric_limits<double>::quiet_NaN();
  player.f64["duration"] = 1e300;
  player.f64["volume"] = 55;
  player.flags["pause"] = true;
  player.i64["cache-buffering-state"] = 40;
  player.i64["video-params/w"] = 640;
  player.f64["speed"] = 1.5;
  player.f64["sub-delay"] = -0.3;
  frame();
  EXPECT_EQ(app->readings.speed, 1.5);  // read once a frame for the side panels
  EXPECT_EQ(app->readings.subtitle_delay, -0.3);
  EXPECT_EQ(app->readings.audio_delay, 0.0);
  EXPECT_EQ(app->readings.position, 0.0);
  EXPECT_EQ(app->readings.duration, kMaxPlayerSeconds);
  EXPECT_EQ(app->readings.volume, 55);
  EXPECT_TRUE(app->readings.paused);
  EXPECT_EQ(app->readings.cache_percent, 40);
  EXPECT_FALSE(app->readings.video_size);  // one of the two reads failed
  player.f64.erase("volume");
  player.f64["time-pos"] = -5;
  player.i64["video-params/h"] = 360;
  frame();
  EXPECT_EQ(app->readings.volume, 55);  // kept when the read fails
  EXPECT_EQ(app->readings.position, 0.0);
  EXPECT_EQ(app->readings.video_size, std::make_pair(int64_t{640}, int64_t{360}));
}

TEST_F(AppPlayback, RepaintCadenceWhilePlaying) {
  app->play_item(movie(0), "");
  EXPECT_EQ(frame(), std::chrono::milliseconds(250));
  player.flags["pause"] = true;
  EXPECT_GT(frame(), std::chrono::milliseconds(250));

  // A film that failed for good waits on its dialog, not on the clock.
  player.flags["pause"] = false;
  app->play_item(movie(1), "");
  EXPECT_EQ(frame(), std::chrono::milliseconds(250));
  event(MpvEventKind::Failed, "loading failed");
  frame();
  ASSERT_EQ(app->now_playing->status.state, PlaybackState::Failed);
  EXPECT_GT(frame(now + 10.0), std::chrono::milliseconds(250));
}

TEST_F(AppPlayback, StallWatchdogTimingEdges) {
  struct Case {
    const char* name;
    double advance;  // position gained since the snapshot
    double elapsed;  // GUI time since the snapshot
    bool reloaded;
    std::function<void(AppPlayback&)> tweak = {};
  } cases[] = {
      {"advance 2.9", 2.9, 5.0, false},
      {"time 3.9", 3.5, 3.9, false},
      {"advance 3.0 over 4.0", 3.0, 4.0, true},
      {"paused", 5.0, 6.0, false, [](AppPlayback& t) { t.player.flags["pause"] = true; }},
      {"buffering", 5.0, 6.0, false, [](AppPlayback& t) { t.player.flags["paused-for-cache"] = true; }},
      {"not painted", 5.0, 6.0, false, [](AppPlayback& t) { t.player.painted = false; }},
      {"no video size", 5.0, 6.0, false, [](AppPlayback& t) { t.player.i64.erase("video-params/h"); }},
      {"going backwards", -5.0, 6.0, false},
      {"new frames", 5.0, 6.0, false, [](AppPlayback& t) { ++t.player.frames; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player.flags.clear();
    app->play_item(channel(0), "");
    event(MpvEventKind::Loaded);
    picture(player.frames + 1, 500.0);
    frame(now + 1);  // new frames: the snapshot is taken
    const size_t loads = player.loads.size();
    if (c.tweak) c.tweak(*this);
    player.f64["time-pos"] = 500.0 + c.advance;
    frame(now + c.elapsed);
    EXPECT_EQ(player.loads.size(), loads + (c.reloaded ? 1 : 0));
    if (c.reloaded) {
      EXPECT_EQ(app->now_playing->status.state, PlaybackState::Opening);
      EXPECT_EQ(player.loads.back().url, app->now_playing->url);
      EXPECT_EQ(app->stall_snapshot.position, 0.0);
      EXPECT_EQ(app->stall_snapshot.at, now);
    }
  }
}

TEST_F(AppPlayback, ALiveClockThatStandsStillIsReconnected) {
  app->store.settings.live_ts_only = true;
  app->play_item(channel(0), "");
  event(MpvEventKind::Loaded);
  picture(1, 10.0);
  frame(now + 1);
  picture(2, 11.0);
  frame(now + 1);
  // Nothing arrives any more: "Buffering… 0%", the clock stands.
  player.flags["paused-for-cache"] = true;
  const double stood = now;
  frame(stood + 7.9);
  EXPECT_EQ(player.loads.size(), 1u);
  frame(stood + 8.0);
  ASSERT_EQ(player.loads.size(), 2u);
  EXPECT_EQ(app->now_playing->status.state, PlaybackState::Opening);
  EXPECT_TRUE(app->now_playing->reconnecting);
  EXPECT_EQ(app->now_playing->reconnect_attempts, 1u);

  // Paused by the user, it waits as long as the user likes.
  player.flags.clear();
  event(MpvEventKind::Loaded);
  picture(3, 0.5);
  frame(now + 1);
  player.flags["pause"] = true;
  frame(now + 60);
  EXPECT_EQ(player.loads.size(), 2u);
}

TEST_F(AppPlayback, NewPicturesEarnBackReconnections) {
  app->store.settings.live_ts_only = true;
  app->play_item(channel(0), "");
  event(MpvEventKind::Ended);
  event(MpvEventKind::Ended);
  frame(now + 1);
  EXPECT_EQ(app->now_playing->reconnect_attempts, 2u);
  event(MpvEventKind::Loaded);
  picture(10, 1.0);
  frame(now + 1);
  EXPECT_EQ(app->now_playing->reconnect_attempts, 0u);
}

TEST_F(AppPlayback, SleepTimer) {
  app->play_item(movie(0), "");
  app->toggle_fullscreen();
  app->window_requests = {};
  app->set_sleep_timer(90);
  EXPECT_EQ(app->sleep_deadline, now + 5400);
  EXPECT_EQ(last_notice(), "Sleep timer: pausing in 90 minutes");
  app->set_sleep_timer(1);
  EXPECT_EQ(app->sleep_deadline, now + 60);
  const double armed = now;
  frame(armed + 59.9);
  EXPECT_TRUE(player.pauses.empty());
  frame(armed + 60);
  EXPECT_EQ(player.pauses, std::vector<bool>{true});
  EXPECT_FALSE(app->sleep_deadline);
  EXPECT_FALSE(app->fullscreen);
  EXPECT_TRUE(app->window_requests.leave_fullscreen);
  EXPECT_EQ(last_notice(), "Sleep timer: playback paused");
  EXPECT_EQ(app->screen, Screen::player());
  frame(armed + 61);
  EXPECT_EQ(player.pauses.size(), 1u);  // once

  app->set_sleep_timer(std::nullopt);
  EXPECT_EQ(last_notice(), "Sleep timer off");

  // A deadline that passes without a session fires on the next session's first frame.
  app->stop_playback();
  app->set_sleep_timer(1);
  frame(now + 120);
  EXPECT_EQ(player.pauses.size(), 1u);
  app->play_item(movie(1), "");
  frame();
  EXPECT_EQ(player.pauses.size(), 2u);
}

Track sub_track(int64_t id, std::string lang, bool selected = false) {
  Track track;
  track.kind = "sub";
  track.id = id;
  track.lang = std::move(lang);
  track.selected = selected;
  return track;
}

TEST_F(AppPlayback, CyclingSubtitles) {
  app->play_item(movie(0), "");
  app->cycle_track("sub");
  EXPECT_EQ(last_notice(), "This stream has no subtitles");
  EXPECT_EQ(player.last_set("sid"), "");

  player.set_tracks({sub_track(1, "eng"), sub_track(2, "fre", true)});
  app->cycle_track("sub");
  EXPECT_EQ(player.last_set("sid"), "no");
  EXPECT_EQ(last_notice(), "Subtitles: Off");
  EXPECT_TRUE(app->store.settings.subs_off);
  EXPECT_TRUE(load_store().settings.subs_off);

  player.set_tracks({sub_track(1, "eng"), sub_track(2, "fre")});
  app->cycle_track("sub");
  EXPECT_EQ(player.last_set("sid"), "1");
  EXPECT_EQ(last_notice(), "Subtitles: English");
  EXPECT_FALSE(app->store.settings.subs_off);
  EXPECT_EQ(load_store().settings.sub_lang, "eng");

  // A track without a language keeps the remembered one but clears "off".
  app->set_subtitle_track(std::nullopt);
  app->set_subtitle_track(sub_track(5, ""));
  EXPECT_EQ(app->store.settings.sub_lang, "eng");
  EXPECT_FALSE(app->store.settings.subs_off);
}

TEST_F(AppPlayback, CyclingAudio) {
  app->play_item(movie(0), "");
  app->cycle_track("audio");
  EXPECT_EQ(last_notice(), "This stream has only one audio track");

  Track only;
  only.kind = "audio";
  only.id = 1;
  only.lang = "ger";
  only.codec = "aac";
  only.channels = 2;
  only.selected = true;
  player.set_tracks({only});
  app->cycle_track("audio");
  EXPECT_EQ(player.last_set("aid"), "1");
  EXPECT_EQ(last_notice(), "Audio: German  ·  AAC stereo");
  EXPECT_EQ(load_store().settings.audio_lang, "ger");
  EXPECT_EQ(app->tracks.size(), 1u);  // read again for the panels
}

TEST_F(AppPlayback, SizesDelaysAndSpeed) {
  app->set_subtitle_scale(3, SaveTiming::Now);
  EXPECT_EQ(app->store.settings.sub_scale, 2.5);
  EXPECT_EQ(player.last_set("sub-scale"), "2.50");
  EXPECT_EQ(load_store().settings.sub_scale, 2.5);
  app->set_subtitle_scale(0.1, SaveTiming::Later);
  EXPECT_EQ(app->store.settings.sub_scale, 0.5);
  EXPECT_EQ(load_store().settings.sub_scale, 2.5);  // not saved
  app->player.reset();
  app->set_subtitle_scale(1.25, SaveTiming::Now);  // stored and saved without a player
  EXPECT_EQ(load_store().settings.sub_scale, 1.25);
  app->player = harness.player;

  app->adjust_player_property("sub-delay", -0.1);
  EXPECT_EQ(player.last_set("sub-delay"), "-0.100");
  player.f64["audio-delay"] = 0.2;
  app->adjust_player_property("audio-delay", 0.1);
  EXPECT_EQ(player.last_set("audio-delay"), "0.300");

  app->set_speed(8);
  EXPECT_EQ(player.last_set("speed"), "4");
  EXPECT_EQ(last_notice(), "Speed 4×");
  app->set_speed(0.1);
  EXPECT_EQ(player.last_set("speed"), "0.25");
  app->set_speed(1.5);
  EXPECT_EQ(last_notice(), "Speed 1.5×");
  // One notice, changed where it stands and shown for its full time again.
  app->push_toast("Subtitle file loaded", ToastKind::Success);
  app->gui_time += 1.0;
  app->set_speed(2);
  EXPECT_EQ(notices(), (std::vector<std::string>{"Speed 2×", "Subtitle file loaded"}));
  EXPECT_EQ(app->toasts.front().created, app->gui_time);

  // The speed keys step through the presets and stop at either end.
  app->play_item(movie(0), "");
  player.f64["speed"] = 2.0;
  const size_t notices = app->toasts.size();
  app->player_keys({.faster = true});
  EXPECT_EQ(app->toasts.size(), notices);
  app->player_keys({.slower = true});
  EXPECT_EQ(player.last_set("speed"), "1.75");
  player.f64["speed"] = 0.5;
  player.properties_set.clear();
  app->player_keys({.slower = true});
  EXPECT_EQ(player.last_set("speed"), "");
}

TEST_F(AppPlayback, PlayerKeys) {
  app->play_item(movie(0), "");
  frame(now + 10);
  app->player_keys({.activity = true});  // a key held down, the pointer moving
  EXPECT_EQ(app->last_activity, now);
  app->readings.volume = 148;
  app->readings.muted = true;
  app->player_keys({.volume_up = KeyStroke::Press});
  EXPECT_EQ(app->readings.volume, 150);
  EXPECT_EQ(load_store().settings.volume, 150);
  EXPECT_FALSE(app->readings.muted);  // unmuted by a volume above 0
  app->player_keys({.right = KeyStroke::Press});
  EXPECT_EQ(player.seeks, std::vector<double>{10.0});
  app->player_keys({.pause = true});
  EXPECT_EQ(player.pauses, std::vector<bool>{true});
  app->player_keys({.toggle_channels = true});
  EXPECT_FALSE(app->overlay);  // films have no channel list

  app->play_item(channel(0), "");
  app->player_keys({.toggle_channels = true});
  EXPECT_EQ(app->overlay, OverlayPanel::Channels);
  app->player_keys({.right = KeyStroke::Press});
  EXPECT_EQ(app->now_playing->item.key(), "live:1");
  app->player_keys({.text_focus = true, .escape = true, .right = KeyStroke::Press});
  EXPECT_FALSE(app->overlay);  // Escape in the search field closes the panel
  EXPECT_EQ(app->now_playing->item.key(), "live:1");
  app->player_keys({.escape = true});
  EXPECT_EQ(app->screen, Screen::home());
}

// A held key repeats the volume and a film's seek; a channel changes once
// per press, however long → is held.
TEST_F(AppPlayback, HeldKeysRepeatTheVolumeAndTheSeekButNotTheChannel) {
  struct Case {
    bool live;
    PlayerKeys keys;
    double volume;                // after the keys, from 50
    std::vector<double> seeks;    // relative seeks asked of the player
    const char* playing;          // the channel playing after them
  };
  const Case cases[] = {
      {false, {.volume_down = KeyStroke::Press}, 45, {}, "movie:0"},
      {false, {.volume_down = KeyStroke::Repeat}, 45, {}, "movie:0"},
      {false, {.volume_up = KeyStroke::Repeat}, 55, {}, "movie:0"},
      {false, {.right = KeyStroke::Repeat}, 50, {10.0}, "movie:0"},
      {false, {.left = KeyStroke::Repeat}, 50, {-10.0}, "movie:0"},
      {true, {.right = KeyStroke::Press}, 50, {}, "live:1"},
      {true, {.right = KeyStroke::Repeat}, 50, {}, "live:0"},
      {true, {.left = KeyStroke::Repeat}, 50, {}, "live:0"},
      {true, {.volume_up = KeyStroke::Repeat}, 55, {}, "live:0"},
  };
  for (const Case& c : cases) {
    app->play_item(c.live ? channel(0) : movie(0), "");
    app->readings.volume = app->store.settings.volume = 50;  // a new channel starts at the saved volume
    player.seeks.clear();
    app->player_keys(c.keys);
    EXPECT_EQ(app->readings.volume, c.volume) << c.playing;
    EXPECT_EQ(player.seeks, c.seeks) << c.playing;
    EXPECT_EQ(app->now_playing->item.key(), c.playing);
  }
  // Held for a while: step after step, down to 0 and no further.
  app->readings.volume = 12;
  for (int i = 0; i < 5; ++i) app->player_keys({.volume_down = KeyStroke::Repeat});
  EXPECT_EQ(app->readings.volume, 0);
  EXPECT_EQ(load_store().settings.volume, 0);
}

TEST_F(AppPlayback, TheWheelStepsTheVolumeAsTheKeysDo) {
  app->play_item(movie(0), "");
  app->readings.volume = 50;
  app->apply(player_intent::StepVolume{2});
  EXPECT_EQ(app->readings.volume, 60);
  EXPECT_EQ(player.last_set("volume"), std::to_string(60.0));
  app->apply(player_intent::StepVolume{-0.5});  // a smooth wheel turns by fractions
  EXPECT_EQ(app->readings.volume, 57.5);
  EXPECT_EQ(load_store().settings.volume, 57.5);
  app->apply(player_intent::StepVolume{std::numeric_limits<double>::quiet_NaN()});
  EXPECT_EQ(app->readings.volume, 57.5);
}

// While the controls show, the subtitles sit above the bar; the player is
// told only when their place changes.
TEST_F(AppPlayback, SubtitlesRiseWhileTheControlsShow) {
  app->play_item(movie(0), "");
  auto positions = [&] {
    std::vector<std::string> set;
    for (const auto& [name, value] : player.properties_set)
      if (name == "sub-pos") set.push_back(value);
    return set;
  };
  app->apply(player_intent::LiftSubtitles{110, 740});
  app->apply(player_intent::LiftSubtitles{110, 740});
  EXPECT_EQ(positions(), std::vector<std::string>{"85"});
  app->apply(player_intent::LiftSubtitles{110, 600});  // a smaller window: more of its height
  app->apply(player_intent::LiftSubtitles{0, 600});
  app->apply(player_intent::LiftSubtitles{0, 740});
  EXPECT_EQ(positions(), (std::vector<std::string>{"85", "81", "100"}));
}

TEST_F(AppPlayback, ClosingTheChannelListForgetsItsSearch) {
  app->play_item(channel(0), "");
  app->apply(player_intent::ShowPanel{OverlayPanel::Channels});
  app->apply(player_intent::SetChannelSearch{"news"});
  app->apply(player_intent::PlayChannel{2});  // switching channels keeps the list and its search
  EXPECT_EQ(app->overlay, OverlayPanel::Channels);
  EXPECT_EQ(app->channel_search, "news");
  struct Close {
    const char* how;
    std::function<void()> close;
  };
  const Close closes[] = {
      {"its ✖", [&] { app->apply(player_intent::ShowPanel{}); }},
      {"another panel", [&] { app->apply(player_intent::ShowPanel{OverlayPanel::Audio}); }},
      {"L", [&] { app->player_keys({.toggle_channels = true}); }},
      // Escape empties the search first, with the list open; the next closes it.
      {"Esc",
       [&] {
         app->player_keys({.escape = true});
         EXPECT_EQ(app->overlay, OverlayPanel::Channels);
         EXPECT_EQ(app->channel_search, "");
         app->player_keys({.escape = true});
       }},
      {"Esc in the search",
       [&] {
         app->player_keys({.text_focus = true, .escape = true});
         EXPECT_EQ(app->overlay, OverlayPanel::Channels);
         EXPECT_EQ(app->channel_search, "");
         app->player_keys({.text_focus = true, .escape = true});
       }},
  };
  for (const Close& c : closes) {
    app->show_panel(OverlayPanel::Channels);
    app->channel_search = "news";
    c.close();
    EXPECT_NE(app->overlay, OverlayPanel::Channels) << c.how;
    EXPECT_EQ(app->channel_search, "") << c.how;
  }
  // A panel that was not the list leaves the search alone.
  app->show_panel(OverlayPanel::Audio);
  app->channel_search = "sport";
  app->show_panel(std::nullopt);
  EXPECT_EQ(app->channel_search, "sport");
}

TEST_F(AppPlayback, VolumeSliderKeepsTheBoundsUnmutesAndSavesWhenAsked) {
  app->play_item(movie(0), "");
  app->readings.muted = true;
  app->apply(player_intent::SetVolume{400, SaveTiming::Later});
  EXPECT_EQ(app->readings.volume, 150);
  EXPECT_EQ(player.last_set("volume"), std::to_string(150.0));
  EXPECT_FALSE(app->readings.muted);
  EXPECT_EQ(player.last_set("mute"), "no");
  EXPECT_NE(load_store().settings.volume, 150);  // not during the drag
  app->apply(player_intent::SaveLibrary{});
  EXPECT_EQ(load_store().settings.volume, 150);
}

TEST_F(AppPlayback, SeekBarDragSeeksOnceWhereItEnds) {
  app->play_item(movie(0), "");
  app->gui_time = 40.0;
  app->apply(player_intent::SeekDragMoved{0.25f});
  EXPECT_EQ(app->seek_drag, 0.25f);
  EXPECT_EQ(app->last_activity, 40.0);  // the controls stay up while dragging
  EXPECT_TRUE(player.seeks_to.empty());
  app->apply(player_intent::SeekDragEnded{1800.0});
  EXPECT_EQ(player.seeks_to, std::vector<double>{1800.0});
  EXPECT_EQ(app->readings.position, 1800.0);
  EXPECT_FALSE(app->seek_drag);
  // Released where no position is known: nothing to seek to.
  app->apply(player_intent::SeekDragMoved{std::nullopt});
  app->apply(player_intent::SeekDragEnded{});
  EXPECT_EQ(player.seeks_to.size(), 1u);
}

TEST_F(AppPlayback, ChannelListAndPanelsActAfterTheFrame) {
  app->play_item(channel(0), "");
  app->apply(player_intent::ShowPanel{OverlayPanel::Channels});
  app->apply(player_intent::SetChannelSearch{"Channel 3"});
  app->apply(player_intent::PlayChannel{3});
  EXPECT_EQ(app->now_playing->item.key(), "live:3");
  EXPECT_EQ(app->overlay, OverlayPanel::Channels);  // the list stays open to pick another
  EXPECT_EQ(app->channel_search, "Channel 3");
  app->apply(player_intent::ShowPanel{});
  EXPECT_FALSE(app->overlay);

  app->apply(player_intent::ResetDelay{"sub-delay"});
  EXPECT_EQ(player.last_set("sub-delay"), "0.000");
  app->apply(player_intent::SetVideoTrack{2});
  EXPECT_EQ(player.last_set("vid"), "2");
  app->apply(player_intent::StopPlayback{});
  EXPECT_FALSE(app->now_playing);
  // Asked after the stop in the same frame: no session to act on.
  app->apply(player_intent::OpenFullPlayer{});
  app->apply(player_intent::TogglePause{});
  EXPECT_NE(app->screen, Screen::player());
  EXPECT_TRUE(player.pauses.empty());
}

struct TempHome {
  testing::TempFolder folder;
  std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  TempHome() {
    ::setenv("HOME", folder.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
  }
  ~TempHome() {
    ::setenv("HOME", old_home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
  }
};

TEST_F(AppPlayback, ScreenshotsGoToPicturesKerno) {
  TempHome home;
  app->play_item(movie(0), "");
  event(MpvEventKind::Loaded);
  frame();
  app->take_screenshot();
  app->take_screenshot();  // the same second, before the first file exists
  app->take_screenshot();
  ASSERT_EQ(player.async_commands.size(), 3u);
  EXPECT_TRUE(app->toasts.empty());  // the outcome comes with the player's answer
  auto path_of = [&](size_t i) { return std::filesystem::path(player.async_commands[i].second[1]); };
  auto id_of = [&](size_t i) { return player.async_commands[i].first; };
  EXPECT_EQ(player.async_commands[0].second[0], "screenshot-to-file");
  EXPECT_EQ(player.async_commands[0].second[2], "video");
  EXPECT_EQ(path_of(0).parent_path(), home.folder.path() / "Pictures" / "Kerno");
  const std::string stamp = screenshot_time_stamp(harness.clock->unix);
  EXPECT_EQ(path_of(0).filename(), "Movie 0 " + stamp + ".png");
  EXPECT_EQ(path_of(1).filename(), "Movie 0 " + stamp + " (2).png");
  EXPECT_EQ(path_of(2).filename(), "Movie 0 " + stamp + " (3).png");
  EXPECT_EQ(std::filesystem::status(path_of(0).parent_path()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);

  // The player writes the first, refuses the second and reports the third
  // done without a file; an answer to nothing asked is ignored.
  std::ofstream(path_of(0), std::ios::binary) << "\x89PNG";
  event(MpvEventKind::CommandDone);
  player.events.back().command = id_of(0);
  event(MpvEventKind::CommandDone, "error running command");
  player.events.back().command = id_of(1);
  event(MpvEventKind::CommandDone);
  player.events.back().command = id_of(2);
  event(MpvEventKind::CommandDone);
  player.events.back().command = 999;
  frame();
  ASSERT_EQ(app->toasts.size(), 3u);
  EXPECT_EQ(app->toasts[0].text, "Screenshot saved to ~/Pictures/Kerno");
  EXPECT_EQ(app->toasts[0].kind, ToastKind::Success);
  EXPECT_EQ(app->toasts[1].text, "Couldn't save the screenshot: error running command");
  EXPECT_EQ(app->toasts[1].kind, ToastKind::Error);
  EXPECT_EQ(app->toasts[2].text, "Couldn't save the screenshot: no file was written");
}

TEST_F(AppPlayback, OnlyThePictureOnScreenIsSaved) {
  TempHome home;
  app->store.settings.live_ts_only = true;
  struct Case {
    const char* name;
    std::function<void()> state;
    const char* notice;  // none: the picture is saved
  };
  const Case cases[] = {
      {"opening", [] {}, "Nothing to capture yet."},
      // The new channel loaded, its first picture not there yet: the player
      // still holds the last channel's.
      {"first picture", [&] { event(MpvEventKind::Loaded); player.awaiting = true; frame(); },
       "Nothing to capture yet."},
      {"reconnecting", [&] { event(MpvEventKind::Loaded); frame(); event(MpvEventKind::Ended); frame(); },
       "Nothing to capture yet."},
      {"failed", [&] { event(MpvEventKind::Failed, "loading failed"); frame(); }, "Nothing to capture yet."},
      {"audio only",
       [&] {
         player.set_tracks({Track{.kind = "audio", .id = 1, .selected = true}});
         event(MpvEventKind::Loaded);
         frame();
       },
       "This stream has no picture."},
      {"playing",
       [&] {
         player.set_tracks({Track{.kind = "video", .id = 1, .selected = true, .height = 720},
                            Track{.kind = "audio", .id = 1, .selected = true}});
         event(MpvEventKind::Loaded);
         frame();
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player.awaiting = false;
    player.set_tracks({});
    player.async_commands.clear();
    app->toasts.clear();
    app->play_item(channel(0), "");
    c.state();
    app->take_screenshot();
    if (c.notice) {
      EXPECT_TRUE(player.async_commands.empty());
      ASSERT_EQ(app->toasts.size(), 1u);
      EXPECT_EQ(app->toasts[0].text, c.notice);
      EXPECT_EQ(app->toasts[0].kind, ToastKind::Info);
    } else {
      EXPECT_EQ(player.async_commands.size(), 1u);
      EXPECT_TRUE(app->toasts.empty());
    }
  }
}

TEST_F(AppPlayback, LoadingASubtitleFile) {
  app->play_item(movie(0), "");
  app->store.settings.subs_off = true;
  app->load_subtitle_file();
  app->load_subtitle_file();  // still open: not a second chooser
  EXPECT_TRUE(app->subtitle_chooser_open);
  ASSERT_EQ(harness.jobs->count(JobKind::FileChooser), 1u);

  chooser_answer = {platform::ChooserOutcome::Chosen, "/films/Movie 0.srt"};
  harness.jobs->run(JobKind::FileChooser);
  ASSERT_EQ(chooser_asked.size(), 1u);
  EXPECT_EQ(chooser_asked[0].title, "Choose a subtitle file");
  EXPECT_EQ(chooser_asked[0].filter_name, "Subtitles");
  EXPECT_EQ(chooser_asked[0].extensions, (std::vector<std::string>{"srt", "ass", "ssa", "vtt", "sub"}));
  frame();
  EXPECT_FALSE(app->subtitle_chooser_open);
  ASSERT_EQ(player.run_commands.size(), 1u);
  // The same file again selects its track rather than adding it twice.
  EXPECT_EQ(player.run_commands[0], (std::vector<std::string>{"sub-add", "/films/Movie 0.srt", "cached"}));
  EXPECT_EQ(last_notice(), "Subtitle file loaded");
  EXPECT_FALSE(load_store().settings.subs_off);

  // A failure says so; a cancel says nothing; a computer without a chooser is told so.
  player.failing_command = "loading failed";
  app->load_subtitle_file();
  harness.jobs->run(JobKind::FileChooser);
  frame();
  EXPECT_EQ(last_notice(), "Couldn't load the subtitle file: loading failed");
  const size_t notices = app->toasts.size();
  chooser_answer = {platform::ChooserOutcome::Cancelled, {}};
  app->load_subtitle_file();
  harness.jobs->run(JobKind::FileChooser);
  frame();
  app->load_subtitle_file();
  harness.jobs->fail(JobKind::FileChooser);
  frame();
  EXPECT_EQ(app->toasts.size(), notices);
  EXPECT_FALSE(app->subtitle_chooser_open);
  chooser_answer = {};
  app->load_subtitle_file();
  harness.jobs->run(JobKind::FileChooser);
  frame();
  EXPECT_EQ(last_notice(), "No file chooser is installed. Install zenity or kdialog to load a subtitle file.");
  EXPECT_EQ(app->toasts.back().kind, ToastKind::Info);
  EXPECT_EQ(player.run_commands.size(), 2u);  // the loaded file and the failed one
  EXPECT_FALSE(app->subtitle_chooser_open);
}

}  // namespace
}  // namespace kerno

/*
 * Exercises the settings actions of App against a temporary data folder. Each setter changes
 * app->store.settings and also writes the library at once, which saved_settings confirms by
 * reading the file back as the next start would. The tests also cover player detection through an
 * Intents queue, the program chooser run as a fake job, the confirm dialog for clearing watch
 * history, deleting cached catalogues, and frame pacing while an installer downloads. Tests that
 * need a fake in the environment save an empty Store, change a field of harness.env(), and build
 * App from it directly.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "app/app.hpp"
#include "app/intents.hpp"
#include "store/files.hpp"
#include "store/library.hpp"
#include "support/app_fakes.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno {
namespace {

namespace fs = std::filesystem;
using testing::AppHarness;

// Builds a watch-history entry for a live item whose key and name are both `name`, at a fixed
// timestamp, so entries differ only by playlist and name.
Saved watched(uint64_t playlist, const std::string& name) {
  Saved saved;
  saved.playlist = playlist;
  saved.item = make_item(ItemFields{.key = name, .kind = ItemKind::Live, .name = name});
  saved.at = 1'700'000'000;
  return saved;
}

struct AppSettings : ::testing::Test {
  testing::TempDataDir dir;
  AppHarness harness;
  std::unique_ptr<App> app;

  void start(const Store& store = Store{}) { app = harness.start(store); }

  // Collects the texts of the app's toasts of one kind, in the order they were posted, so a test
  // can ignore notices of other kinds.
  std::vector<std::string> notices(ToastKind kind) const {
    std::vector<std::string> texts;
    for (const Toast& toast : app->toasts) {
      if (toast.kind == kind) texts.push_back(toast.text);
    }
    return texts;
  }
  // The settings as the next start reads them.
  Settings saved_settings() const { return load_store().settings; }
};

TEST_F(AppSettings, EachSettingIsStoredAndSavedAtOnce) {
  start();
  // Each choice must reach both the in-memory settings and the file on disk. The streamed name
  // labels any failing choice.
  for (PlayerChoice choice : {PlayerChoice::Builtin, PlayerChoice::Vlc, PlayerChoice::Mpv, PlayerChoice::Custom,
                              PlayerChoice::System, PlayerChoice::Auto}) {
    app->set_player_choice(choice);
    EXPECT_EQ(app->store.settings.player, choice);
    EXPECT_EQ(saved_settings().player, choice) << player_choice_name(choice);
  }

  // Every keystroke of the custom path is saved.
  for (const std::string typed : {"/", "/u", "/usr/bin/vlc", ""}) {
    app->set_custom_player(typed);
    EXPECT_EQ(saved_settings().custom_player, typed);
  }

  app->set_auto_refresh(false);
  EXPECT_FALSE(saved_settings().auto_refresh);
  app->set_auto_refresh(true);
  EXPECT_TRUE(saved_settings().auto_refresh);

  // The HLS box is the negation of live_ts_only.
  app->set_live_as_hls(false);
  EXPECT_TRUE(app->store.settings.live_ts_only);
  EXPECT_TRUE(saved_settings().live_ts_only);
  app->set_live_as_hls(true);
  EXPECT_FALSE(saved_settings().live_ts_only);
  // None of these setters posts a notice, whatever the value.
  EXPECT_TRUE(app->toasts.empty());
}

TEST_F(AppSettings, ChoosingAnotherPlayerKeepsTheCustomPath) {
  start();
  app->set_player_choice(PlayerChoice::Custom);
  app->set_custom_player("/opt/player/run");
  app->set_player_choice(PlayerChoice::Vlc);
  // The custom path is kept in the settings even while another player is chosen, so switching back
  // to Custom finds it again.
  EXPECT_EQ(saved_settings().custom_player, "/opt/player/run");
}

// "Look for players again" on the settings page and "check again" on the
// no-player card ask the same: the list is replaced and the notice says
// whether a player is there.
TEST_F(AppSettings, LookingForPlayersAgainReplacesTheListAndSaysWhatWasFound) {
  DetectedPlayers found;
  auto env = harness.env();
  // The lambda captures `found` by reference, so each case sets what the next detection returns
  // before the intent is applied.
  env.detect_players = [&found] { return found; };
  save_store(Store{});
  app = std::make_unique<App>(env);
  // The app was built while `found` was still empty, so its initial detection result is the empty
  // set.
  EXPECT_EQ(app->players, DetectedPlayers{});

  struct Case {
    DetectedPlayers installed;
    std::string notice;
    ToastKind kind;
  };
  const Case cases[] = {
      {{.vlc = "/usr/bin/vlc"}, "Video player found", ToastKind::Success},
      {{.mpv = "/usr/local/bin/mpv"}, "Video player found", ToastKind::Success},
      {{}, "Still no player found", ToastKind::Info},
  };
  for (const Case& c : cases) {
    found = c.installed;
    app->toasts.clear();
    Intents intents;
    intents.push(ask::LookForPlayers{});
    // The intent is pushed to a queue and only takes effect when apply_to runs it on the app.
    intents.apply_to(*app);
    EXPECT_EQ(app->players, c.installed);
    // Exactly one notice per look, even when the result equals the previous one.
    ASSERT_EQ(app->toasts.size(), 1u);
    EXPECT_EQ(app->toasts[0].text, c.notice);
    EXPECT_EQ(app->toasts[0].kind, c.kind);
  }
}

TEST_F(AppSettings, BrowseKeepsOnlyAProgramAndTellsOfAMissingChooser) {
  platform::ChooserAnswer pick;
  auto env = harness.env();
  // The chooser fake returns whatever `pick` holds when its job runs, so each case sets `pick`
  // before clicking.
  env.choose_program = [&pick] { return pick; };
  save_store(Store{});
  app = std::make_unique<App>(env);
  // Jobs queued while the App was constructed are dropped, so the ProgramChooser count sees only
  // this test's clicks.
  harness.jobs->jobs.clear();

  const fs::path program = dir.path() / "player";
  const fs::path document = dir.path() / "notes.txt";
  // Both files are regular files, and only the mode set just below tells them apart: 0755 makes
  // `player` executable, while 0644 leaves `notes.txt` readable but not executable.
  std::ofstream(program) << "#!/bin/sh\n";
  std::ofstream(document) << "text\n";
  ::chmod(program.c_str(), 0755);
  ::chmod(document.c_str(), 0644);
  // The starting path that every case except a chosen program must leave unchanged.
  app->set_custom_player("/old/player");

  using platform::ChooserOutcome;
  struct Case {
    const char* name;
    platform::ChooserAnswer pick;
    std::string stored;
    bool error;
    std::vector<std::string> info;
  };
  // Only an executable regular file replaces the path. A non-executable file and a folder each
  // give exactly one error and keep the old path. A missing chooser gives one info notice, and
  // cancelling gives none.
  const Case cases[] = {
      {"cancelled", {ChooserOutcome::Cancelled, {}}, "/old/player", false, {}},
      {"no chooser installed", {ChooserOutcome::Unavailable, {}}, "/old/player", false,
       {"No file chooser is installed. Type the video player's path instead."}},
      {"not a program", {ChooserOutcome::Chosen, document}, "/old/player", true, {}},
      {"a folder", {ChooserOutcome::Chosen, dir.path()}, "/old/player", true, {}},
      {"a program", {ChooserOutcome::Chosen, program}, program.string(), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->toasts.clear();
    pick = c.pick;
    app->choose_custom_player();
    EXPECT_TRUE(app->choosing_program);
    // A second click while the chooser is open opens no second one.
    app->choose_custom_player();
    EXPECT_EQ(harness.jobs->count(JobKind::ProgramChooser), 1u);
    // Running the job only queues its answer; drain_messages delivers it to the app, which then
    // clears choosing_program and stores or rejects the path.
    harness.jobs->run(JobKind::ProgramChooser);
    app->drain_messages();
    EXPECT_FALSE(app->choosing_program);
    EXPECT_EQ(app->store.settings.custom_player, c.stored);
    EXPECT_EQ(saved_settings().custom_player, c.stored);
    EXPECT_EQ(notices(ToastKind::Error).size(), c.error ? 1u : 0u);
    EXPECT_EQ(notices(ToastKind::Info), c.info);
  }

  // A chooser that could not run leaves the button usable again.
  app->choose_custom_player();
  // fail stands for a job that could not run at all. The app must still reset choosing_program, or
  // the button would stay blocked.
  harness.jobs->fail(JobKind::ProgramChooser);
  app->drain_messages();
  EXPECT_FALSE(app->choosing_program);
}

TEST_F(AppSettings, ClearingTheWatchHistoryAsksFirstAndClearsEveryPlaylist) {
  Store store;
  store.playlists = {testing::file_playlist(1, "/a.m3u"), testing::file_playlist(2, "/b.m3u")};
  store.recent = {watched(1, "One"), watched(2, "Two"), watched(2, "Three")};
  start(store);

  // Asking only opens the dialog. Nothing is removed until Confirm.
  app->ask_clear_watch_history();
  EXPECT_TRUE(app->confirm_clear_history);
  EXPECT_TRUE(app->any_dialog_open());
  app->clear_history_dialog_result(ConfirmChoice::None, false);
  EXPECT_TRUE(app->confirm_clear_history);
  app->clear_history_dialog_result(ConfirmChoice::Cancel, false);
  EXPECT_FALSE(app->confirm_clear_history);
  app->ask_clear_watch_history();
  app->clear_history_dialog_result(ConfirmChoice::None, true);  // Escape or a click outside
  EXPECT_FALSE(app->confirm_clear_history);
  // After Cancel and dismissal the three entries are still there, both in memory and in the saved
  // file.
  EXPECT_EQ(app->store.recent.size(), 3u);
  EXPECT_EQ(load_store().recent.size(), 3u);

  app->ask_clear_watch_history();
  app->clear_history_dialog_result(ConfirmChoice::Confirm, false);
  EXPECT_FALSE(app->confirm_clear_history);
  EXPECT_TRUE(app->store.recent.empty());
  EXPECT_TRUE(load_store().recent.empty());
  // Entries of both playlists are gone and a single info notice reports it.
  EXPECT_EQ(notices(ToastKind::Info), std::vector<std::string>{"Watch history cleared"});
}

TEST_F(AppSettings, AHistoryThatCannotBeSavedClearedIsKeptAndTheErrorSaid) {
  Store store;
  store.recent = {watched(1, "One")};
  start(store);
  // A folder where the library file belongs: the save cannot replace it.
  fs::remove(library_path());
  // The library path becomes a non-empty folder, so writing the file there must fail.
  fs::create_directories(library_path() / "blocked");

  app->ask_clear_watch_history();
  app->clear_history_dialog_result(ConfirmChoice::Confirm, false);
  // The failed save leaves the in-memory history as it was, so memory and disk still agree. The
  // error notice starts with the fixed prefix and then gives the cause.
  EXPECT_EQ(app->store.recent.size(), 1u);
  EXPECT_TRUE(notices(ToastKind::Info).empty());
  const auto errors = notices(ToastKind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("Couldn't clear the watch history: ")) << errors[0];
}

TEST_F(AppSettings, ClearingSavedPlaylistDataDeletesTheCachesAndKeepsTheCatalogue) {
  start();
  save_cached_catalog(1, M3uUrlSource{"http://tv.example/1.m3u"}, testing::sample_catalog(2, 0, 0));
  // Two caches under different ids and sources, to show that every cached catalogue is deleted,
  // not only the active one.
  save_cached_catalog(2, M3uUrlSource{"http://tv.example/2.m3u"}, testing::sample_catalog(1, 1, 0));
  app->catalog = std::make_shared<const Catalog>(testing::sample_catalog(2, 0, 0));

  app->clear_saved_playlist_data();
  EXPECT_FALSE(fs::exists(cached_catalog_path(1)));
  EXPECT_FALSE(fs::exists(cached_catalog_path(2)));
  // Only the files go; the catalogue on screen is still shown.
  EXPECT_NE(app->catalog, nullptr);
  EXPECT_EQ(notices(ToastKind::Info), std::vector<std::string>{"Saved playlist data cleared"});

  // Nothing left to delete is no failure.
  app->toasts.clear();
  app->clear_saved_playlist_data();
  EXPECT_EQ(notices(ToastKind::Info), std::vector<std::string>{"Saved playlist data cleared"});
}

TEST_F(AppSettings, SavedPlaylistDataThatCannotBeDeletedIsReported) {
  auto env = harness.env();
  // The fake fails with a message, and the app's notice appends that message after its own prefix.
  env.clear_cache = [] { return Status(fail("Couldn't delete /data/cache: Device or resource busy")); };
  save_store(Store{});
  app = std::make_unique<App>(env);

  app->clear_saved_playlist_data();
  EXPECT_TRUE(notices(ToastKind::Info).empty());
  EXPECT_EQ(notices(ToastKind::Error),
            std::vector<std::string>{
                "Couldn't clear the saved playlist data: Couldn't delete /data/cache: Device or resource busy"});
}

TEST_F(AppSettings, ALoadRunningWhileTheDataIsClearedLeavesNoCacheBehind) {
  const fs::path playlist_file = dir.path() / "list.m3u";
  std::ofstream(playlist_file) << "#EXTM3U\n#EXTINF:-1 group-title=\"News\",One\nhttp://127.0.0.1:9/one.ts\n";
  Store store;
  store.playlists = {testing::file_playlist(1, playlist_file.string())};
  store.active = 1;
  start(store);

  // The load is queued but not run, so the clear lands while it is in flight.
  app->select_playlist(1, LoadFrom::Provider);
  ASSERT_EQ(harness.jobs->count(JobKind::PlaylistLoad), 1u);
  app->clear_saved_playlist_data();
  harness.jobs->run(JobKind::PlaylistLoad);
  app->drain_messages();
  // The app still receives the in-flight load's catalogue, but its cache write is dropped, since
  // the clear came after the load began.
  ASSERT_NE(app->catalog, nullptr);  // the load itself still arrives
  EXPECT_FALSE(fs::exists(cached_catalog_path(1)));

  // A load started after the clear caches again.
  app->refresh_playlist();
  harness.jobs->run(JobKind::PlaylistLoad);
  EXPECT_TRUE(fs::exists(cached_catalog_path(1)));
}

TEST_F(AppSettings, ARunningInstallerDownloadAsksForFramesEvery200Ms) {
  start();
  app->begin_frame(1.0, {});
  // With nothing running, the wait asked for before the next frame is longer than 200 ms.
  EXPECT_GT(app->end_frame(1.0), std::chrono::milliseconds(200));
  app->update = UpdateInfo{"0.7.0", "https://kerno.example/dl", "", "c2ln"};
  // Installing with update info pending starts the download; while it runs, end_frame asks for a
  // frame within 200 ms so progress keeps moving.
  app->update_dialog_result(UpdateChoice::InstallNow, false);
  ASSERT_NE(app->update_download, nullptr);
  app->begin_frame(2.0, {});
  EXPECT_LE(app->end_frame(2.0), std::chrono::milliseconds(200));
}

}  // namespace
}  // namespace kerno

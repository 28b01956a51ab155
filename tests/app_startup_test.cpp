/*
 * Tests what App does when it starts from a saved library through AppHarness: which playlist it
 * opens and loads, which jobs it queues, when the built-in player and the checks start, how a
 * damaged library or a shared playlist id is handled, and what on_exit saves and shuts down. Jobs
 * wait in the harness's fake runner until a test runs or fails them, and their results reach the
 * app only through drain_messages. Each test uses its own temporary data folder.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/app.hpp"
#include "platform/files.hpp"
#include "store/library.hpp"
#include "support/app_fakes.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno {
namespace {

using testing::AppHarness;
using testing::link_playlist;

// One case: the saved playlist ids and active id, and the active id the app must settle on
// (nullopt when there is none).
struct StartCase {
  const char* name;
  std::vector<uint64_t> playlist_ids;
  std::optional<uint64_t> active;
  std::optional<uint64_t> expected_active;
};

TEST(AppStartup, ChoosesThePlaylistToShow) {
  const StartCase cases[] = {
      {"active id names a playlist", {4, 7}, 7, 7},
      {"active id names no playlist", {4, 7}, 9, 4},
      {"no active id", {4, 7}, std::nullopt, 4},
      {"empty library", {}, 3, std::nullopt},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDataDir dir;
    Store store;
    for (uint64_t id : c.playlist_ids) store.playlists.push_back(link_playlist(id, "http://127.0.0.1:9/list.m3u"));
    store.active = c.active;
    ASSERT_TRUE(save_store(store).ok());

    AppHarness harness;
    auto app = harness.make_app();
    EXPECT_EQ(app->store.active, c.expected_active);
    // A playlist to show means loading is set and exactly one PlaylistLoad is queued; an empty
    // library queues none.
    EXPECT_EQ(app->loading.has_value(), c.expected_active.has_value());
    EXPECT_EQ(harness.jobs->count(JobKind::PlaylistLoad), c.expected_active ? 1u : 0u);
    // The update check and the first device sync start whatever the library holds.
    EXPECT_EQ(harness.jobs->count(JobKind::UpdateCheck), 1u);
    EXPECT_EQ(harness.jobs->count(JobKind::DeviceSync), 1u);
    EXPECT_TRUE(app->device_sync_running);
    EXPECT_EQ(app->screen, Screen::home());
    EXPECT_EQ(app->player.get(), harness.player.get());
    EXPECT_FALSE(app->player_error);
  }
}

TEST(AppStartup, StartsTheFirstLoadFromTheCache) {
  testing::TempDataDir dir;
  Store store;
  store.playlists.push_back(link_playlist(2, "http://127.0.0.1:9/list.m3u"));
  // Active 99 names no playlist, so the app falls back to playlist 2 and must write that back.
  store.active = 99;
  ASSERT_TRUE(save_store(store).ok());
  save_cached_catalog(2, store.playlists[0].source, testing::sample_catalog(3, 1, 1, 1'800'000'000));

  AppHarness harness;
  auto app = harness.make_app();
  harness.jobs->run(JobKind::PlaylistLoad);
  app->drain_messages();
  ASSERT_TRUE(app->catalog);
  EXPECT_EQ(app->catalog->live.items.size(), 3u);
  EXPECT_FALSE(app->loading);  // a fresh cache ends the load
  EXPECT_TRUE(app->toasts.empty());
  // The corrected active id was written back.
  EXPECT_EQ(load_store().active, 2u);
}

TEST(AppStartup, ThePlayerAndTheChecksStartAsJobsAfterTheFirstFrame) {
  testing::TempDataDir dir;
  Store store;
  // Non-default volume and subtitle scale, so the player's start arguments can be checked against
  // them.
  store.settings.volume = 64;
  store.settings.sub_scale = 1.25;
  ASSERT_TRUE(save_store(store).ok());
  AppHarness harness;
  App app(harness.env());
  // Nothing of the player, the update check or the registration before the window's first frame.
  EXPECT_TRUE(app.player_starting);
  EXPECT_FALSE(app.player);
  for (JobKind kind : {JobKind::PlayerStart, JobKind::UpdateCheck, JobKind::DeviceSync})
    EXPECT_EQ(harness.jobs->count(kind), 0u) << static_cast<int>(kind);

  app.frame_shown();
  // A second shown frame queues nothing more: each job starts once.
  app.frame_shown();
  for (JobKind kind : {JobKind::PlayerStart, JobKind::UpdateCheck, JobKind::DeviceSync})
    EXPECT_EQ(harness.jobs->count(kind), 1u) << static_cast<int>(kind);
  EXPECT_TRUE(harness.player_starts.empty()) << "the start runs on the job's thread";
  harness.jobs->run(JobKind::PlayerStart);
  // The job's result waits as a message; the player counts as started only after drain_messages
  // hands it to the app.
  EXPECT_TRUE(app.player_starting) << "ready only once the interface thread took it";
  app.drain_messages();
  EXPECT_FALSE(app.player_starting);
  EXPECT_EQ(app.player.get(), harness.player.get());
  EXPECT_FALSE(app.player_error);
  ASSERT_EQ(harness.player_starts.size(), 1u);
  // The player was started once, with the saved volume and subtitle scale.
  EXPECT_EQ(harness.player_starts[0], (MpvInit{64, 1.25}));

  // Once the player has started, a further call queues no new start.
  app.start_builtin_player();
  EXPECT_EQ(harness.jobs->count(JobKind::PlayerStart), 0u) << "started once per run";
}

TEST(AppStartup, WithoutTheBuiltInPlayerKeepsTheReason) {
  struct Case {
    const char* name;
    bool job_fails;
    const char* reason;
  };
  for (const Case& c : {Case{"libmpv missing", false, "libmpv.so.2 wasn't found next to the app."},
                        Case{"the job cannot run", true, "The built-in player couldn't start."}}) {
    SCOPED_TRACE(c.name);
    testing::TempDataDir dir;
    AppHarness harness;
    // With player_start_error set, the fake start reports that reason. A job that cannot run gives
    // the app's own fixed text instead.
    if (!c.job_fails) harness.player_start_error = c.reason;
    App app(harness.env());
    app.start_builtin_player();
    if (c.job_fails) {
      harness.jobs->fail(JobKind::PlayerStart);
    } else {
      harness.jobs->run(JobKind::PlayerStart);
    }
    app.drain_messages();
    EXPECT_FALSE(app.player_starting);
    EXPECT_FALSE(app.player);
    EXPECT_EQ(app.player_error, c.reason);
  }
}

TEST(AppStartup, AnAppWithoutAPlayerStarterHasNoPlayerAndNoReason) {
  testing::TempDataDir dir;
  AppHarness harness;
  AppEnv env = harness.env();
  // Without a starter, start_builtin_player queues nothing and records no error; the app simply
  // has no built-in player.
  env.start_player = nullptr;
  App app(std::move(env));
  app.start_builtin_player();
  EXPECT_FALSE(app.player_starting);
  EXPECT_EQ(harness.jobs->count(JobKind::PlayerStart), 0u);
  EXPECT_FALSE(app.player);
  EXPECT_FALSE(app.player_error);
}

TEST(AppStartup, ADamagedLibraryStartsEmptyAndIsKeptAside) {
  testing::TempDataDir dir;
  std::ofstream(dir.path() / "library.json") << "{ not json";
  AppHarness harness;
  auto app = harness.make_app();
  EXPECT_TRUE(app->store.playlists.empty());
  EXPECT_TRUE(app->store_report.damaged);
  EXPECT_TRUE(std::filesystem::exists(app->store_report.kept_aside_as));
  ASSERT_EQ(app->toasts.size(), 1u);
  EXPECT_EQ(app->toasts[0].kind, ToastKind::Error);
  // The only sign that the playlists were set aside: it stays until dismissed,
  // the file's name on a line of its own.
  EXPECT_EQ(app->toasts[0].life, ToastLife::UntilDismissed);
  EXPECT_EQ(app->toasts[0].text, "Your library couldn't be read, and Kerno started empty. The file was kept as:\n" +
                                     app->store_report.kept_aside_as.filename().string());
}

TEST(AppStartup, PlaylistsThatSharedAnIdAreSavedWithTheirOwn) {
  testing::TempDataDir dir;
  Store store;
  // Two playlists saved with the same id 1.
  store.playlists = {testing::xtream_playlist(1, "http://127.0.0.1:9"), testing::xtream_playlist(1, "http://127.0.0.1:8")};
  ASSERT_TRUE(save_store(store).ok());
  AppHarness harness;
  auto app = harness.make_app();
  // The raw library file is parsed to show the renumbering was saved at start, without any notice.
  auto saved = parse_store(platform::read_whole_file(library_path()).value_or(""));
  ASSERT_TRUE(saved.ok());
  ASSERT_EQ(saved->playlists.size(), 2u);
  EXPECT_EQ(saved->playlists[0].id, 1u);
  EXPECT_EQ(saved->playlists[1].id, 2u);
  EXPECT_TRUE(app->toasts.empty());
}

TEST(AppExit, SavesTheLibraryAndShutsThePlayerDown) {
  testing::TempDataDir dir;
  AppHarness harness;
  auto app = harness.make_app();
  app->store.settings.volume = 42;
  // Exit saves the settings changed in memory and shuts the player down once, passing the flag
  // given.
  app->on_exit(true);
  EXPECT_EQ(load_store().settings.volume, 42);
  EXPECT_EQ(harness.player->shutdowns, std::vector<bool>{true});
  EXPECT_FALSE(app->player);

  // A job still running after the window closed sends into nothing.
  harness.jobs->run(JobKind::UpdateCheck);
  app->drain_messages();
  EXPECT_TRUE(app->toasts.empty());
}

}  // namespace
}  // namespace kerno

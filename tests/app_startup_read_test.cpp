/*
 * Tests StartupRead, which reads the library and the opening playlist's cached catalogue on its
 * own thread before the App exists and hands each over once: the store through take_store, and the
 * catalogue, with its precomputed views, through take_cached_catalog to the first PlaylistLoad. It
 * also checks that the player start, the update check and the device sync wait for the frame that
 * shows the start catalogue, and that a damaged library is set aside only once. A broken cache
 * must give the same load error with and without the early read. Ids reused after damage or
 * duplication must never show another playlist's cached items.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "app/app.hpp"
#include "app/startup_read.hpp"
#include "net/http.hpp"
#include "progress/progress.hpp"
#include "store/library.hpp"
#include "support/app_fakes.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno {
namespace {

using testing::AppHarness;
using testing::link_playlist;

// Counts the set-aside copies of a damaged library in a folder; the count shows the library was
// set aside once, not once by the early read and again by the app.
size_t damaged_files_in(const std::filesystem::path& folder) {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with("library.json.damaged-")) ++count;
  }
  return count;
}

TEST(StartupRead, ReadsTheCacheOfThePlaylistTheAppOpens) {
  struct Case {
    const char* name;
    std::vector<uint64_t> ids;
    std::optional<uint64_t> active;
    std::optional<uint64_t> read;
  };
  // The playlist read is the active one when its id names a playlist, otherwise the first
  // playlist, and none when the library is empty; for example, active 9 with ids {4, 7} reads 4.
  const Case cases[] = {
      {"the active playlist", {4, 7}, 7, 7},
      {"an active id of no playlist: the first", {4, 7}, 9, 4},
      {"an empty library: none", {}, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store store;
    for (uint64_t id : c.ids) store.playlists.push_back(link_playlist(id, "http://127.0.0.1:9/list.m3u"));
    store.active = c.active;
    std::vector<uint64_t> asked;
    // The first function stands in for the library read and ignores the report pointer. The second
    // stands in for the cache read: it records every id asked for and checks that it receives that
    // playlist's own source.
    auto read = StartupRead::start([&](StoreLoadReport*) { return store; },
                                   [&](uint64_t id, const Source& source) -> std::optional<Catalog> {
                                     asked.push_back(id);
                                     EXPECT_EQ(source, store.find_playlist(id)->source);
                                     return testing::sample_catalog(2, 0, 0);
                                   });
    EXPECT_EQ(read->take_store(nullptr).playlists.size(), c.ids.size());
    if (c.read) {
      // Asking for an id that was not read returns nothing, so that playlist's load reads the disk
      // itself.
      EXPECT_FALSE(read->take_cached_catalog(*c.read + 1)) << "another playlist is read by its load";
      auto taken = read->take_cached_catalog(*c.read);
      ASSERT_TRUE(taken && taken->catalog);
      EXPECT_EQ(taken->catalog->live.items.size(), 2u);
      // What the pages read beside it was worked out on the reading thread.
      ASSERT_TRUE(taken->views);
      EXPECT_TRUE(taken->views->search_index.at(ItemKind::Live).covers(taken->catalog->live.items));
      // A second take of the same id returns nothing, so only the first load gets the early
      // catalogue.
      EXPECT_FALSE(read->take_cached_catalog(*c.read)) << "taken once";
      EXPECT_EQ(asked, std::vector<uint64_t>{*c.read});
    } else {
      EXPECT_FALSE(read->take_cached_catalog(3));
      EXPECT_TRUE(asked.empty());
    }
  }
}

TEST(StartupRead, TheAppTakesTheLibraryAndTheFirstLoadTakesTheCache) {
  testing::TempDataDir dir;
  Store saved;
  saved.playlists.push_back(link_playlist(2, "http://127.0.0.1:9/list.m3u"));
  saved.active = 2;
  ASSERT_TRUE(save_store(saved).ok());
  save_cached_catalog(2, saved.playlists[0].source, testing::sample_catalog(3, 1, 1, 1'800'000'000));

  // The early read removes the file it read: the load can only have the
  // catalogue from it.
  std::atomic<int> cache_reads = 0;
  // With an empty first argument the library comes from the data folder, as the saved store that
  // the app then holds shows.
  auto read = StartupRead::start({}, [&](uint64_t id, const Source& source) {
    ++cache_reads;
    auto cached = load_cached_catalog(id, source);
    // Deleting the file once it has been read means a correct 3-item catalogue can only have come
    // from the handover, not from a second disk read.
    std::filesystem::remove(cached_catalog_path(id));
    return cached;
  });
  AppHarness harness;
  AppEnv env = harness.env();
  env.startup = read;
  App app(std::move(env));
  ASSERT_EQ(app.store.playlists.size(), 1u);

  harness.jobs->run(JobKind::PlaylistLoad);
  app.drain_messages();
  ASSERT_TRUE(app.catalog);
  EXPECT_EQ(app.catalog->live.items.size(), 3u);
  EXPECT_FALSE(app.loading);
  // The cache was read exactly once, by the early read.
  EXPECT_EQ(cache_reads, 1);

  // A later load from the cache reads the disk again, as it always did.
  save_cached_catalog(2, saved.playlists[0].source, testing::sample_catalog(5, 0, 0, 1'800'000'000));
  // A later CacheFirst load reads the disk, not the handover: the new 5-item cache shows, and the
  // counting function, used only by the early read, stays at 1.
  app.select_playlist(2, LoadFrom::CacheFirst);
  harness.jobs->run(JobKind::PlaylistLoad);
  app.drain_messages();
  ASSERT_TRUE(app.catalog);
  EXPECT_EQ(app.catalog->live.items.size(), 5u);
  EXPECT_EQ(cache_reads, 1);
}

TEST(StartupRead, TheBackgroundWorkWaitsForTheFrameThatShowsTheStartCatalogue) {
  for (const bool cached : {true, false}) {
    SCOPED_TRACE(cached ? "a cached catalogue" : "no cache");
    testing::TempDataDir dir;
    Store saved;
    saved.playlists.push_back(link_playlist(2, "http://127.0.0.1:9/list.m3u"));
    saved.active = 2;
    ASSERT_TRUE(save_store(saved).ok());
    // The promise holds the cache read until release, so the first frame is shown while the read
    // is still under way.
    std::promise<void> release;
    auto read = StartupRead::start(
        {}, [cached, released = release.get_future().share()](uint64_t, const Source&) -> std::optional<Catalog> {
          released.wait();
          if (!cached) return std::nullopt;
          return testing::sample_catalog(3, 1, 1, 1'800'000'000);
        });
    AppHarness harness;
    AppEnv env = harness.env();
    env.startup = read;
    // The network start is held for up to 60 s; the checks below expect it to be released once the
    // start catalogue is shown, or once the read found no cache.
    hold_network_start(std::chrono::seconds(60));
    App app(std::move(env));
    auto started = [&] {
      return harness.jobs->count(JobKind::PlayerStart) + harness.jobs->count(JobKind::UpdateCheck) +
             harness.jobs->count(JobKind::DeviceSync);
    };

    app.frame_shown();
    EXPECT_EQ(started(), 0u) << "the first frame came before the catalogue";
    EXPECT_TRUE(network_start_held());
    release.set_value();
    if (cached) {
      // The load job has run but its message is not yet drained, so the catalogue is not on screen
      // and nothing may start.
      harness.jobs->run(JobKind::PlaylistLoad);
      app.frame_shown();
      EXPECT_EQ(started(), 0u) << "the catalogue is on its way, not yet shown";
      EXPECT_TRUE(network_start_held());
      app.drain_messages();
      ASSERT_TRUE(app.catalog);
      // The frame loop's periodic sync leaves the start's registration to come first.
      app.begin_frame(1.0, {});
      EXPECT_EQ(started(), 0u);
      app.frame_shown();
      EXPECT_EQ(started(), 3u);
    } else {
      // The read ends on its own thread; frames go on meanwhile.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (started() == 0 && std::chrono::steady_clock::now() < deadline) {
        app.frame_shown();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EXPECT_EQ(started(), 3u) << "nothing to wait for once the read found no cache";
      EXPECT_FALSE(app.catalog);
      EXPECT_EQ(harness.jobs->count(JobKind::PlaylistLoad), 1u) << "the load from the provider is still to run";
    }
    EXPECT_FALSE(network_start_held());
    // Further frames start nothing more.
    app.frame_shown();
    EXPECT_EQ(started(), 3u) << "once only";
  }
}

TEST(StartupRead, ADamagedLibraryIsKeptAsideOnceAndReported) {
  testing::TempDataDir dir;
  std::ofstream(dir.path() / "library.json") << "{ not json";
  AppHarness harness;
  AppEnv env = harness.env();
  // With no arguments the early read uses the real library and cache files of the temporary
  // folder.
  env.startup = StartupRead::start();
  App app(std::move(env));
  EXPECT_TRUE(app.store.playlists.empty());
  EXPECT_TRUE(app.store_report.damaged);
  EXPECT_TRUE(std::filesystem::exists(app.store_report.kept_aside_as));
  // Exactly one damaged copy exists, although both the early read and the app saw the broken file.
  EXPECT_EQ(damaged_files_in(dir.path()), 1u);
}

TEST(StartupRead, ABadCacheGivesTheSameLoadAsWithoutTheEarlyRead) {
  testing::TempDataDir dir;
  Store saved;
  // A file playlist whose file is missing, plus a broken cache, so the load fails both with and
  // without the early read.
  saved.playlists.push_back(testing::file_playlist(2, (dir.path() / "missing.m3u").string()));
  saved.active = 2;
  ASSERT_TRUE(save_store(saved).ok());
  std::filesystem::create_directories(cached_catalog_path(2).parent_path());
  std::ofstream(cached_catalog_path(2)) << "{\"live\": [ broken";

  // errors[0] is the load error without the early read, errors[1] the one with it.
  std::optional<std::string> errors[2];
  for (int early = 0; early < 2; ++early) {
    AppHarness harness;
    AppEnv env = harness.env();
    if (early) env.startup = StartupRead::start();
    App app(std::move(env));
    harness.jobs->run(JobKind::PlaylistLoad);
    app.drain_messages();
    EXPECT_FALSE(app.catalog);
    errors[early] = app.load_error;
  }
  // The load must fail at all, or two empty results would compare equal.
  ASSERT_TRUE(errors[0]);
  EXPECT_EQ(errors[0], errors[1]);
}

// An App started as main starts it, with the early read.
std::unique_ptr<App> started_app(AppHarness& harness) {
  AppEnv env = harness.env();
  env.startup = StartupRead::start();
  return std::make_unique<App>(std::move(env));
}

// A library set aside as damaged takes its playlists' files along: a new
// playlist, which gets id 1 again, never shows the old playlist 1's items,
// not after its own load failed, not after Kerno started again, whatever its
// source.
TEST(StartupRead, AfterADamagedLibraryANewPlaylistNeverShowsOldItems) {
  const std::string old_link = "http://127.0.0.1:9/old.m3u";
  for (const std::string& new_link : {std::string("http://127.0.0.1:9/new.m3u"), old_link}) {
    SCOPED_TRACE(new_link);
    testing::TempDataDir dir;
    // Files left by the old playlist 1: a 7-item cache and a step-sizes file, written before the
    // library is broken.
    save_cached_catalog(1, M3uUrlSource{old_link}, testing::sample_catalog(7, 0, 0, 1'800'000'000));
    std::ofstream(step_sizes_path(1)) << "0 700 0 0";
    std::ofstream(dir.path() / "library.json") << "{ not json";
    {
      AppHarness harness;
      auto app = started_app(harness);
      ASSERT_TRUE(app->store_report.damaged);
      PlaylistForm form;
      form.kind = SourceKind::Link;
      form.url = new_link;
      app->playlist_form = form;
      // Submitting the form adds the new playlist, which is given id 1 again.
      app->playlist_editor_result(true, false, false);
      ASSERT_EQ(app->store.playlists.size(), 1u);
      EXPECT_EQ(app->store.playlists[0].id, 1u);
      harness.jobs->run(JobKind::PlaylistLoad);
      app->drain_messages();
      // The new playlist's load fails instead of falling back to the old 7-item cache, also when
      // its link equals the old one.
      EXPECT_FALSE(app->catalog);
      EXPECT_TRUE(app->load_error);
    }
    AppHarness harness;
    auto app = started_app(harness);
    // After a restart the new playlist 1 is active and its load still shows no old items.
    ASSERT_EQ(app->store.active, 1u);
    harness.jobs->run(JobKind::PlaylistLoad);
    app->drain_messages();
    EXPECT_FALSE(app->catalog);
    EXPECT_TRUE(app->load_error);
  }
}

// Of two playlists that shared an id, the first keeps the id and reads the
// cache of that id only when it wrote it itself; the other gets an id of its
// own, with no files.
TEST(StartupRead, OfPlaylistsThatSharedAnIdTheFirstReadsOnlyItsOwnCache) {
  for (bool written_by_first : {true, false}) {
    SCOPED_TRACE(written_by_first);
    testing::TempDataDir dir;
    Store saved;
    // Two playlists with the same id 4 but different sources, the first being active.
    saved.playlists = {link_playlist(4, "http://127.0.0.1:9/a.m3u", "A"), link_playlist(4, "http://127.0.0.1:9/b.m3u", "B")};
    saved.active = 4;
    ASSERT_TRUE(save_store(saved).ok());
    // The cache for id 4 is written with the first or the second playlist's source, depending on
    // the case.
    save_cached_catalog(4, saved.playlists[written_by_first ? 0 : 1].source,
                        testing::sample_catalog(5, 0, 0, 1'800'000'000));
    AppHarness harness;
    auto app = started_app(harness);
    ASSERT_EQ(app->store.playlists.size(), 2u);
    EXPECT_EQ(app->store.playlists[0].id, 4u);
    // The second playlist is given id 5, the next free one.
    EXPECT_EQ(app->store.playlists[1].id, 5u);
    harness.jobs->run(JobKind::PlaylistLoad);
    app->drain_messages();
    EXPECT_EQ(app->catalog != nullptr, written_by_first);
    if (app->catalog) {
      EXPECT_EQ(app->catalog->live.items.size(), 5u);
    }
    // A cache at id 4 is read and kept only when its source is the first playlist's. Otherwise it
    // is removed, and id 5 never gets a cache.
    EXPECT_EQ(std::filesystem::exists(cached_catalog_path(4)), written_by_first);
    EXPECT_FALSE(std::filesystem::exists(cached_catalog_path(5)));
  }
}

}  // namespace
}  // namespace kerno

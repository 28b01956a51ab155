/*
 * Sends messages to the App through its own sender, drains them, and checks how each kind changes
 * its state: catalogue loads (a cached one then a fresh one, stale results dropped, failures shown
 * on the page or as a notice, browse state kept only where it still fits), accounts, details and
 * guides by playlist, update checks, the downloaded installer, device registration and sync, and
 * failed saves. The fixture holds two link playlists with the first active; the harness's runner
 * does not run jobs, so a load stays open until a test sends its result. The loaded helper sends
 * under the current load number unless another is given, then drains at once.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/app.hpp"
#include "app/catalog_views.hpp"
#include "store/library.hpp"
#include "support/app_fakes.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno {
namespace {

using testing::AppHarness;
using testing::link_playlist;
using testing::sample_catalog;

// Two link playlists, the first active and loading (its job never runs).
struct AppMessages : ::testing::Test {
  testing::TempDataDir dir;
  AppHarness harness;
  std::unique_ptr<App> app;

  void SetUp() override {
    Store store;
    store.playlists = {link_playlist(1, "http://127.0.0.1:9/a.m3u", "One"),
                       link_playlist(2, "http://127.0.0.1:9/b.m3u", "Two")};
    store.active = 1;
    app = harness.start(store);
  }

  // Zero when no load is running.
  uint64_t load_number() const { return app->loading ? app->loading->load_number : 0; }

  // Defaults make a fresh, non-cached result for playlist 1 under the number of the load now
  // running.
  void loaded(Result<Catalog> result, bool from_cache = false, bool refresh_follows = false,
              std::optional<uint64_t> number = std::nullopt, uint64_t playlist = 1) {
    app->sender().send(msg::PlaylistLoaded{std::move(result), playlist, from_cache, refresh_follows,
                                           number.value_or(load_number())});
    app->drain_messages();
  }

  std::vector<std::string> toast_texts() const {
    std::vector<std::string> texts;
    for (const Toast& toast : app->toasts) texts.push_back(toast.text);
    return texts;
  }
};

// A cached result with a refresh following shows its catalogue at once but keeps the load open,
// now in place, with no notice yet.
TEST_F(AppMessages, CachedCatalogueThenFreshOneTellsOfTheUpdate) {
  loaded(sample_catalog(2, 0, 0), true, true);
  ASSERT_TRUE(app->catalog);
  EXPECT_EQ(app->catalog->live.items.size(), 2u);
  ASSERT_TRUE(app->loading);
  EXPECT_TRUE(app->loading->refreshing_in_place);
  EXPECT_TRUE(app->toasts.empty());
  const uint64_t generation = app->catalog_generation;

  // 1,234 channels and 5 movies make 1,239 items; the fresh result raises the generation by one,
  // closes the load and shows a success notice with the count grouped by thousands.
  loaded(sample_catalog(1234, 5, 0));
  EXPECT_EQ(app->catalog->item_count(), 1239u);
  EXPECT_EQ(app->catalog_generation, generation + 1);
  EXPECT_FALSE(app->loading);
  EXPECT_EQ(toast_texts(), std::vector<std::string>{"Playlist updated · 1,239 items"});
  EXPECT_EQ(app->toasts[0].kind, ToastKind::Success);
}

TEST_F(AppMessages, AFirstLoadShowsNoNotice) {
  loaded(sample_catalog(3, 0, 0));
  EXPECT_TRUE(app->catalog);
  EXPECT_FALSE(app->loading);
  EXPECT_TRUE(app->toasts.empty());
}

TEST_F(AppMessages, ACatalogueArrivesWithItsViewsOrTheAppWorksThemOut) {
  const uint64_t number = load_number();
  // Without views (a job that had none to give): worked out here.
  loaded(sample_catalog(2, 3, 1, 0, true));
  EXPECT_EQ(app->top_rated[ItemKind::Movie], (std::vector<ItemIndex>{2, 1}));
  EXPECT_TRUE(app->search_index[ItemKind::Live].covers(app->catalog->live.items));

  // With them: taken as they are, except an index that lost its items.
  Catalog catalog = sample_catalog(4, 3, 1, 0, true);
  CatalogViews views = catalog_views(catalog);
  // The given top-rated list differs from what the App would compute, so keeping it proves the
  // views are taken as sent.
  views.top_rated[ItemKind::Movie] = {0};
  // The live index is built from another catalogue's items; after the message, the App's live
  // index must cover the items it now holds, so this one is not kept.
  views.search_index[ItemKind::Live] = build_search_index(sample_catalog(4, 0, 0).live.items);
  // The movie index's text buffer is remembered, to show that the App keeps that very buffer
  // rather than rebuilding it.
  const char* movie_names = views.search_index[ItemKind::Movie].text.data();
  msg::PlaylistLoaded message{std::move(catalog), 1, false, false, number};
  message.views = std::move(views);
  app->sender().send(std::move(message));
  app->drain_messages();
  ASSERT_EQ(app->catalog->live.items.size(), 4u);
  EXPECT_EQ(app->top_rated[ItemKind::Movie], std::vector<ItemIndex>{0});
  EXPECT_EQ(app->search_index[ItemKind::Movie].text.data(), movie_names);
  EXPECT_TRUE(app->search_index[ItemKind::Live].covers(app->catalog->live.items));
}

// Worked out at once, each view is its own section's.
TEST(CatalogViews, EachViewIsOfItsOwnSection) {
  // Views computed in one call must equal what the per-section functions give for each section
  // alone.
  const Catalog catalog = sample_catalog(4, 3, 2, 0, true);
  const CatalogViews views = catalog_views(catalog);
  for (ItemKind kind : {ItemKind::Movie, ItemKind::Series}) {
    EXPECT_EQ(views.top_rated.at(kind), top_rated_indices(catalog.section(kind))) << item_kind_name(kind);
  }
  for (ItemKind kind : {ItemKind::Live, ItemKind::Movie, ItemKind::Series}) {
    const SearchIndex& index = views.search_index.at(kind);
    EXPECT_TRUE(index.covers(catalog.section(kind).items)) << item_kind_name(kind);
    EXPECT_EQ(index.text, build_search_index(catalog.section(kind).items).text) << item_kind_name(kind);
  }
}

// After reselecting playlist 1, its load number moves on; a result for the other playlist, or one
// carrying the first number, must change nothing: no catalogue, load still open, and no error even
// for a failure.
TEST_F(AppMessages, ResultsThatAreNotCurrentAreDropped) {
  const uint64_t first = load_number();
  struct Case {
    const char* name;
    uint64_t playlist;
    uint64_t number;
  };
  // A second load of the same playlist replaces the first.
  app->select_playlist(1, LoadFrom::CacheFirst);
  const Case cases[] = {
      {"another playlist", 2, load_number()},
      {"an older load of the active playlist", 1, first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loaded(sample_catalog(1, 0, 0), false, false, c.number, c.playlist);
    EXPECT_FALSE(app->catalog);
    EXPECT_TRUE(app->loading);
    loaded(fail("Nope."), false, false, c.number, c.playlist);
    EXPECT_FALSE(app->load_error);
  }
  // A result under the current number for the active playlist is still taken.
  loaded(sample_catalog(1, 0, 0));
  EXPECT_TRUE(app->catalog);
}

// With no catalogue on screen, a failure becomes the page's load error and no notice appears.
TEST_F(AppMessages, FailuresGoToThePageOrANotice) {
  loaded(fail("Couldn't reach the server."));
  EXPECT_EQ(app->load_error, "Couldn't reach the server.");
  EXPECT_TRUE(app->toasts.empty());
  EXPECT_FALSE(app->loading);

  // Over a catalogue on screen, the catalogue stays.
  app->select_playlist(1, LoadFrom::CacheFirst);
  EXPECT_FALSE(app->load_error);
  loaded(sample_catalog(4, 0, 0), true, true);
  // A failed refresh over a shown catalogue keeps it, clears no error onto the page, and shows a
  // notice built from a fixed prefix plus the failure text.
  loaded(fail("Timed out."));
  ASSERT_TRUE(app->catalog);
  EXPECT_EQ(app->catalog->live.items.size(), 4u);
  EXPECT_FALSE(app->loading);
  EXPECT_FALSE(app->load_error);
  EXPECT_EQ(toast_texts(), std::vector<std::string>{"Couldn't update the playlist. Timed out."});
}

// After a new catalogue, a browse state keeps what still refers to something that exists in it.
TEST_F(AppMessages, ANewCatalogueKeepsOnlyBrowseStatesThatStillFit) {
  loaded(sample_catalog(9, 0, 0), true, true);
  app->section_view(ItemKind::Live) =
      SectionViewState{.selected = 8, .category_filter = "g", .category = "G1", .list_offset = 10.0f};
  app->section_view(ItemKind::Movie) = SectionViewState{.selected = 0, .category = "Gone"};
  // Five channels and two movies: Live's selection of 8 is dropped while its category, filter and
  // offset stay; the Movie category is dropped while selection 0 stays.
  loaded(sample_catalog(5, 2, 0, 0, true));

  const SectionViewState& live = app->section_views[ItemKind::Live];
  EXPECT_EQ(live.category, "G1");
  EXPECT_FALSE(live.selected);  // 8 is beyond five channels
  EXPECT_EQ(live.category_filter, "g");
  EXPECT_EQ(live.list_offset, 10.0f);
  const SectionViewState& movies = app->section_views[ItemKind::Movie];
  EXPECT_FALSE(movies.category);
  EXPECT_EQ(movies.selected, 0u);

  // Movie 1 is rated 1, movie 0 unrated; no series, so none listed.
  EXPECT_EQ(app->top_rated[ItemKind::Movie], std::vector<ItemIndex>{1});
  EXPECT_TRUE(app->top_rated[ItemKind::Series].empty());
  // Top-rated lists exist only for movies and series, never for live channels.
  EXPECT_FALSE(app->top_rated.contains(ItemKind::Live));
}

TEST_F(AppMessages, RefreshKeepsTheCatalogueAndStartsOneLoadAtATime) {
  loaded(sample_catalog(2, 0, 0));
  app->refresh_playlist();
  ASSERT_TRUE(app->loading);
  EXPECT_TRUE(app->loading->refreshing_in_place);
  EXPECT_TRUE(app->catalog);
  EXPECT_EQ(harness.jobs->count(JobKind::PlaylistLoad), 1u);

  // A second refresh while one runs queues nothing more.
  app->refresh_playlist();  // F5 while the load runs
  EXPECT_EQ(harness.jobs->count(JobKind::PlaylistLoad), 1u);

  loaded(sample_catalog(3, 0, 0));
  EXPECT_EQ(toast_texts(), std::vector<std::string>{"Playlist updated · 3 items"});
}

// What a refresh says speaks of its playlist: it goes when another playlist is
// chosen while it shows; other notices stay.
TEST_F(AppMessages, ARefreshNoticeGoesWithItsPlaylist) {
  // Run once with an update and once with a failure, since both kinds of refresh notice must go
  // with their playlist.
  for (const bool failed : {false, true}) {
    SCOPED_TRACE(failed ? "failed" : "updated");
    app->select_playlist(1, LoadFrom::CacheFirst);
    loaded(sample_catalog(2, 0, 0));
    app->refresh_playlist();
    if (failed) {
      loaded(fail("Server said no."));
    } else {
      loaded(sample_catalog(3, 0, 0));
    }
    app->push_toast("Link copied", ToastKind::Info);
    ASSERT_EQ(app->toasts.size(), 2u);
    // The same playlist again keeps it.
    app->select_playlist(1, LoadFrom::CacheFirst);
    EXPECT_EQ(app->toasts.size(), 2u);
    app->select_playlist(2, LoadFrom::CacheFirst);
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"Link copied"});
    app->toasts.clear();
  }
}

TEST_F(AppMessages, AccountsGoToTheirPlaylist) {
  // Accounts are accepted by playlist and load number, and each accepted one is saved to disk.
  const Account account{"Active", 1'900'000'000, "2", "0"};
  // The load of playlist 2 was replaced by a selection of playlist 1: its
  // number is older, but no newer load of playlist 2 exists.
  app->select_playlist(2, LoadFrom::CacheFirst);
  const uint64_t number_two = load_number();
  app->select_playlist(1, LoadFrom::CacheFirst);
  // Playlist 2's load was replaced, yet its number is the newest for that playlist, so its account
  // is kept; the account for playlist 77, which does not exist, changes nothing.
  app->sender().send(msg::AccountLoaded{account, 2, number_two});
  app->sender().send(msg::AccountLoaded{account, 77, 1});
  app->drain_messages();
  EXPECT_EQ(app->store.find_playlist(2)->account, account);
  EXPECT_EQ(load_store().find_playlist(2)->account, account);

  // An account of an older load of the same playlist is stale.
  app->sender().send(msg::AccountLoaded{account, 1, load_number() - 2});
  app->drain_messages();
  EXPECT_FALSE(app->store.find_playlist(1)->account);
}

TEST_F(AppMessages, DetailsAndGuidesOfTheActivePlaylistAreKept) {
  // Messages for the active playlist 1 are stored by item id, whether they hold a result or a
  // failure; the same kinds for playlist 2 are dropped.
  app->sender().send(msg::SeriesInfoLoaded{SeriesInfo{{}, "plot", "", "", "", "", ""}, 1, 5});
  app->sender().send(msg::VodInfoLoaded{fail("No details."), 1, 6});
  app->sender().send(msg::EpgLoaded{std::vector<EpgEntry>{{"News", "", 1, 2}}, 1, 7});
  app->sender().send(msg::SeriesInfoLoaded{SeriesInfo{}, 2, 8});
  app->sender().send(msg::VodInfoLoaded{VodInfo{}, 2, 9});
  app->sender().send(msg::EpgLoaded{fail("x"), 2, 10});
  app->drain_messages();

  ASSERT_TRUE(app->series_info.contains(5));
  EXPECT_EQ(std::get<SeriesInfo>(app->series_info[5]).plot, "plot");
  EXPECT_EQ(std::get<DetailFailed>(app->vod_info[6]).message, "No details.");
  ASSERT_TRUE(app->epg.contains(7));
  EXPECT_EQ(std::get<std::vector<EpgEntry>>(app->epg[7].state).size(), 1u);
  // A guide records when it arrived, read from the harness clock.
  EXPECT_EQ(app->epg[7].fetched, harness.clock->instant);
  EXPECT_FALSE(app->series_info.contains(8));
  EXPECT_FALSE(app->vod_info.contains(9));
  EXPECT_FALSE(app->epg.contains(10));
}

TEST_F(AppMessages, UpdateChecks) {
  const UpdateInfo info{"9.9.9", "https://example.invalid/setup", "", ""};
  struct Case {
    const char* name;
    Result<std::optional<UpdateInfo>> result;
    UpdateAsker asker;
    bool opens_window;
    std::vector<std::string> toasts;
  };
  // A newer version always opens the update window; a notice appears only when the user asked and
  // the answer is either the latest version or a failure.
  const Case cases[] = {
      {"newer, quiet", std::optional<UpdateInfo>(info), UpdateAsker::Start, true, {}},
      {"newer, asked", std::optional<UpdateInfo>(info), UpdateAsker::User, true, {}},
      {"latest, quiet", std::optional<UpdateInfo>(), UpdateAsker::Start, false, {}},
      {"latest, asked", std::optional<UpdateInfo>(), UpdateAsker::User, false,
       {"You have the latest version (0.6.0)."}},
      {"failed, quiet", fail("HTTP 500"), UpdateAsker::Start, false, {}},
      {"failed, asked", fail("HTTP 500"), UpdateAsker::User, false,
       {"Couldn't check for updates. Check your internet connection."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->update.reset();
    app->toasts.clear();
    app->sender().send(msg::UpdateChecked{c.result, c.asker});
    app->drain_messages();
    EXPECT_EQ(app->update.has_value(), c.opens_window);
    EXPECT_EQ(toast_texts(), c.toasts);
  }
}

TEST_F(AppMessages, DownloadedInstaller) {
  // A download in progress is set first, so its clearing on failure can be seen.
  app->update_download = std::make_shared<UpdateDownloadProgress>();
  app->sender().send(msg::UpdateDownloaded{fail("The download stopped.")});
  app->drain_messages();
  EXPECT_FALSE(app->update_download);
  EXPECT_EQ(toast_texts(), std::vector<std::string>{"The download stopped."});
  EXPECT_FALSE(app->window_requests.close);

  // The harness's installer cannot start.
  app->sender().send(msg::UpdateDownloaded{std::filesystem::path("/tmp/setup")});
  app->drain_messages();
  EXPECT_EQ(toast_texts().back(), "no installer in tests");
  EXPECT_FALSE(app->window_requests.close);
}

TEST(AppInstaller, AStartedInstallerClosesTheWindowAfterSaving) {
  testing::TempDataDir dir;
  AppHarness harness;
  AppEnv env = harness.env();
  std::filesystem::path started;
  // An installer that starts records its path and reports success.
  env.start_installer = [&started](const std::filesystem::path& path) -> Status {
    started = path;
    return {};
  };
  App app(std::move(env));
  // A change made just before must be on disk once the window is asked to close, proving the store
  // was saved first.
  app.store.settings.volume = 33;
  app.sender().send(msg::UpdateDownloaded{std::filesystem::path("/tmp/Kerno-Setup-9.9.9")});
  app.drain_messages();
  EXPECT_EQ(started, "/tmp/Kerno-Setup-9.9.9");
  EXPECT_TRUE(app.window_requests.close);
  EXPECT_EQ(load_store().settings.volume, 33);
}

TEST_F(AppMessages, DeviceMessages) {
  const Device first{"ABCDEF", "1234"};
  const Device second{"GHIJKL", "5678"};
  // A registration stores and saves the device but leaves the sync running; only a status message
  // ends it.
  app->sender().send(msg::DeviceRegistered{DeviceRegistration{first}});
  app->drain_messages();
  EXPECT_EQ(app->store.device, first);
  EXPECT_EQ(load_store().device, first);
  EXPECT_TRUE(app->device_sync_running);  // the status message ends the sync

  // A failed status ends the sync quietly and keeps the device.
  app->sender().send(msg::DeviceStatusLoaded{fail("The pairing service answered HTTP 500.")});
  app->drain_messages();
  EXPECT_FALSE(app->device_sync_running);
  EXPECT_EQ(app->store.device, first);
  EXPECT_TRUE(app->toasts.empty());

  // A status naming another device replaces the stored one and saves it.
  app->sender().send(msg::DeviceStatusLoaded{DeviceStatus{second, std::nullopt}});
  app->drain_messages();
  EXPECT_EQ(app->store.device, second);
  EXPECT_EQ(load_store().device, second);
}

TEST_F(AppMessages, AnUnknownDeviceRegistersAgainAtMostOnceAMinute) {
  // An unknown device is forgotten, on disk too, and a new sync is queued at once.
  app->store.device = Device{"ABCDEF", "1234"};
  app->device_sync_running = true;
  app->sender().send(msg::DeviceUnknown{});
  app->drain_messages();
  EXPECT_FALSE(app->store.device);
  EXPECT_FALSE(load_store().device);
  EXPECT_EQ(harness.jobs->count(JobKind::DeviceSync), 1u);
  EXPECT_TRUE(app->device_sync_running);

  // The service keeps refusing: no new sync within the minute.
  harness.jobs->drop(JobKind::DeviceSync);
  // 59 seconds later a new refusal starts no sync, and the sync is marked as not running.
  harness.clock->advance(std::chrono::seconds(59));
  app->sender().send(msg::DeviceUnknown{});
  app->drain_messages();
  EXPECT_EQ(harness.jobs->count(JobKind::DeviceSync), 0u);
  EXPECT_FALSE(app->device_sync_running);

  // At a full minute since the last registration attempt a new sync is queued.
  harness.clock->advance(std::chrono::seconds(1));
  app->sender().send(msg::DeviceUnknown{});
  app->drain_messages();
  EXPECT_EQ(harness.jobs->count(JobKind::DeviceSync), 1u);
}

// Pointing the data folder at a plain file makes every save fail; two failed saves drained
// together show a single error notice. The variable is set back at the end so later saves work
// again.
TEST_F(AppMessages, SaveFailuresInARowShowOneNotice) {
  // A data folder that is a file cannot hold the library.
  const std::filesystem::path blocker = dir.path() / "blocker";
  std::ofstream(blocker) << "x";
  ::setenv("TALVESK_DATA_DIR", blocker.c_str(), 1);
  app->sender().send(msg::DeviceRegistered{DeviceRegistration{Device{"A", "1"}}});
  app->sender().send(msg::DeviceRegistered{DeviceRegistration{Device{"B", "2"}}});
  app->drain_messages();
  ASSERT_EQ(app->toasts.size(), 1u);
  EXPECT_EQ(app->toasts[0].kind, ToastKind::Error);
  EXPECT_TRUE(app->toasts[0].text.starts_with("Couldn't save your playlists and settings."));
  ::setenv("TALVESK_DATA_DIR", dir.path().c_str(), 1);
}

}  // namespace
}  // namespace kerno

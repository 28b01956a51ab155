/*
 * Tests receiving a playlist from a phone and the timing and outcomes of the device sync job. Each
 * test starts an App from a chosen Store through the harness, then feeds it device-status messages
 * or runs its queued sync jobs against the harness's clock. The checks read the store, the active
 * playlist, the screen and the notices, and reload the saved library with load_store to confirm
 * each change was written. The tests set device_sync_running back to false by hand before each new
 * spawn, because a sync still marked running blocks the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.hpp"
#include "net/http.hpp"
#include "store/library.hpp"
#include "support/app_fakes.hpp"
#include "support/fake_provider.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno {
namespace {

using testing::AppHarness;
using testing::FakeAnswer;
using testing::FakeProvider;
using testing::json_answer;

struct AppPairing : ::testing::Test {
  testing::TempDataDir dir;
  AppHarness harness;
  std::unique_ptr<App> app;

  void start(const Store& store) { app = harness.start(store); }
  // The status carries no device, only the playlist. Draining handles the message on this thread,
  // so the checks can follow at once.
  void receive(PhonePlaylist playlist) {
    app->sender().send(msg::DeviceStatusLoaded{DeviceStatus{std::nullopt, std::move(playlist)}});
    app->drain_messages();
  }
};

TEST_F(AppPairing, APhonePlaylistIsAddedOnceAndLoaded) {
  Store store;
  store.playlists = {testing::link_playlist(1, "http://127.0.0.1:9/a.m3u"),
                     testing::link_playlist(7, "http://127.0.0.1:9/b.m3u")};
  store.active = 1;
  store.next_id = 5;
  // A sending stamped 100 counts as already handled. Only a later stamp, such as 101 below, is
  // applied.
  store.remote_applied_at = 100;
  start(store);
  app->playlist_form = PlaylistForm{};
  app->screen = Screen{Screen::Kind::Settings};

  receive(PhonePlaylist{"https://tv.example/list.m3u", "", 100});
  EXPECT_EQ(app->store.playlists.size(), 2u);  // handled before

  receive(PhonePlaylist{"https://tv.example/list.m3u", "", 101});
  ASSERT_EQ(app->store.playlists.size(), 3u);
  const Playlist& added = app->store.playlists.back();
  // next_id is 5, but a playlist with id 7 already exists. The added playlist gets 8 and next_id
  // then reads 8, so the new id collides with none already stored.
  EXPECT_EQ(added.id, 8u);
  EXPECT_EQ(app->store.next_id, 8u);
  // An unnamed playlist is numbered by the library's size once added: third here, hence "Kerno 3".
  // FirstPlaylistIsNamedKerno shows the first gets plain "Kerno".
  EXPECT_EQ(added.name, "Kerno 3");
  EXPECT_EQ(added.source, Source(M3uUrlSource{"https://tv.example/list.m3u"}));
  EXPECT_EQ(added.added_at, harness.clock->unix);
  EXPECT_EQ(app->store.active, 8u);
  EXPECT_EQ(app->store.remote_applied_at, 101);
  EXPECT_FALSE(app->playlist_form);
  EXPECT_EQ(app->screen, Screen::home());
  EXPECT_EQ(app->toasts.back().text, "Playlist received from your phone · loading “Kerno 3”…");
  EXPECT_EQ(load_store().playlists.size(), 3u);

  // The same sending again changes nothing.
  receive(PhonePlaylist{"https://tv.example/list.m3u", "", 101});
  EXPECT_EQ(app->store.playlists.size(), 3u);
}

TEST_F(AppPairing, ALinkAlreadyInTheLibrarySelectsThatPlaylist) {
  Store store;
  store.playlists = {testing::link_playlist(1, "http://127.0.0.1:9/a.m3u"),
                     testing::link_playlist(2, "http://127.0.0.1:9/b.m3u")};
  store.active = 1;
  start(store);
  app->playlist_form = PlaylistForm{};
  // The link matches playlist 2. That playlist becomes active and a load job is queued for it; the
  // sent name isn't used and no copy is added.
  receive(PhonePlaylist{"http://127.0.0.1:9/b.m3u", "Ignored", 5});
  EXPECT_EQ(app->store.playlists.size(), 2u);
  EXPECT_EQ(app->store.active, 2u);
  EXPECT_TRUE(app->playlist_form);  // the editor stays open
  EXPECT_EQ(app->toasts.back().text, "Playlist received from your phone");
  EXPECT_EQ(harness.jobs->count(JobKind::PlaylistLoad), 1u);
  EXPECT_EQ(load_store().active, 2u);
}

TEST_F(AppPairing, OnlyWebAddressesAreAccepted) {
  start(Store{});
  // These are refused for an upper-case scheme, a scheme other than http(s), an empty host, or a
  // space in the host. Each one still moves remote_applied_at forward, so the same sending isn't
  // taken up again.
  const char* refused[] = {"HTTP://tv.example/list.m3u", "ftp://tv.example/list.m3u", "file:///etc/passwd",
                           "http://", "https:///list.m3u", "http://tv example/list.m3u", "javascript:alert(1)"};
  int64_t sent_at = 1;
  for (const char* link : refused) {
    SCOPED_TRACE(link);
    receive(PhonePlaylist{link, "", sent_at});
    EXPECT_TRUE(app->store.playlists.empty());
    EXPECT_EQ(app->store.remote_applied_at, sent_at);
    EXPECT_EQ(app->toasts.back().text,
              "A playlist was sent from your phone, but the link isn't valid. Check it and send it again.");
    EXPECT_EQ(app->toasts.back().kind, ToastKind::Error);
    ++sent_at;
  }
  // Credentials, a port and a query are accepted, and a sent name is kept as given.
  receive(PhonePlaylist{"http://user:pw@tv.example:8080/get.php?a=b", "Named", sent_at});
  ASSERT_EQ(app->store.playlists.size(), 1u);
  EXPECT_EQ(app->store.playlists[0].name, "Named");
  // A later one without a name is numbered.
  receive(PhonePlaylist{"https://other.example/x.m3u", "", sent_at + 1});
  EXPECT_EQ(app->store.playlists.back().name, "Kerno 2");
}

TEST_F(AppPairing, FirstPlaylistIsNamedKerno) {
  start(Store{});
  receive(PhonePlaylist{"https://tv.example/list.m3u", "", 1});
  ASSERT_EQ(app->store.playlists.size(), 1u);
  EXPECT_EQ(app->store.playlists[0].name, "Kerno");
}

// The secret made for the first sync is saved like any change, and a save
// that fails says so.
TEST_F(AppPairing, ASecretThatCantBeSavedIsTold) {
  ASSERT_TRUE(save_store(Store{}).ok());  // no secret yet
  // A non-empty directory sits where the save writes its temporary file, so every later save
  // fails.
  std::filesystem::create_directories(dir.path() / "library.tmp" / "x");  // every save fails from now on
  // With no secret stored, start-up makes one and saves it. The single error notice comes from
  // that failed save.
  app = harness.make_app();
  EXPECT_FALSE(app->store.device_secret.empty());
  ASSERT_EQ(app->toasts.size(), 1u);
  EXPECT_EQ(app->toasts[0].kind, ToastKind::Error);
  EXPECT_TRUE(app->toasts[0].text.starts_with("Couldn't save your playlists and settings.")) << app->toasts[0].text;
}

TEST_F(AppPairing, SyncCadence) {
  start(Store{});
  // Start-up asked already; a second sync waits for the first.
  app->device_sync_running = false;
  app->last_device_sync.reset();
  app->spawn_device_sync(App::DeviceSync::Status);
  const auto started = app->last_device_sync;
  harness.clock->advance(std::chrono::seconds(100));
  app->spawn_device_sync(App::DeviceSync::Status);
  EXPECT_EQ(harness.jobs->count(JobKind::DeviceSync), 1u);
  EXPECT_EQ(app->last_device_sync, started);

  // The frame driver syncs again 60 s after the last start; the pairing card every 4 s.
  app->device_sync_running = false;
  harness.jobs->jobs.clear();
  // Only 59 s have passed, so the frame doesn't sync. A visible pairing card does, on its shorter
  // cadence; 60 s later the frame driver syncs too.
  app->last_device_sync = harness.clock->instant - std::chrono::seconds(59);
  app->begin_frame(1.0, {});
  EXPECT_EQ(harness.jobs->count(JobKind::DeviceSync), 0u);
  app->pairing_card_visible();
  EXPECT_EQ(harness.jobs->count(JobKind::DeviceSync), 1u);
  app->device_sync_running = false;
  harness.clock->advance(std::chrono::seconds(60));
  app->begin_frame(2.0, {});
  EXPECT_EQ(harness.jobs->count(JobKind::DeviceSync), 2u);
}

TEST_F(AppPairing, SyncJobAgainstTheService) {
  net_global_init();
  FakeProvider service;
  service.set_path("/api/device/register", json_answer(R"({"code":"ABCDEF","pin":"1234"})"));
  service.set_path("/api/device/status",
                   json_answer(R"({"code":"ABCDEF","pin":"1234","playlist":{"link":"https://tv.example/p.m3u",)"
                               R"("name":"Phone","updatedAt":9}})"));
  Store store;
  // A stored device is still replaced by what start-up's registration returns.
  store.device = Device{"OLDOLD", "0000"};
  ASSERT_TRUE(save_store(store).ok());
  AppEnv env = harness.env();
  env.service_base = service.base();
  App synced(std::move(env));
  // The window's first frame comes before the start's work does.
  synced.begin_frame(0.0, {});
  synced.frame_shown();
  harness.jobs->run(JobKind::DeviceSync);
  synced.drain_messages();

  // Start-up registers even with a stored device.
  EXPECT_EQ(synced.store.device, (Device{"ABCDEF", "1234"}));
  const auto requests = service.requests();
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                          [](const auto& request) { return request.path == "/api/device/register"; }));
  EXPECT_FALSE(synced.device_sync_running);
  ASSERT_EQ(synced.store.playlists.size(), 1u);
  EXPECT_EQ(synced.store.playlists[0].name, "Phone");
  bool authorised = false;
  for (const auto& request : service.requests()) {
    // Only the last status request's header decides the result.
    if (request.path == "/api/device/status") authorised = request.headers.count("authorization") > 0;
  }
  EXPECT_TRUE(authorised);

  // The service forgot the secret: the device goes and a registration follows.
  service.set_path("/api/device/status", FakeAnswer{401, "{}"});
  synced.device_sync_running = false;
  synced.spawn_device_sync(App::DeviceSync::Status);
  harness.jobs->run(JobKind::DeviceSync);
  synced.drain_messages();
  EXPECT_FALSE(synced.store.device);
  EXPECT_EQ(harness.jobs->count(JobKind::DeviceSync), 1u);
  EXPECT_FALSE(synced.device_sync_failed);  // it answered

  // A sync that gets no answer is remembered (the card says it tries again) until one does.
  synced.device_sync_running = false;
  harness.jobs->jobs.clear();
  synced.spawn_device_sync(App::DeviceSync::Status);
  // A job that gets no answer sets device_sync_failed. The next sync that completes clears it
  // again.
  harness.jobs->fail(JobKind::DeviceSync);
  synced.drain_messages();
  EXPECT_TRUE(synced.device_sync_failed);
  service.set_path("/api/device/status", json_answer(R"({"code":"ABCDEF","pin":"1234"})"));
  synced.spawn_device_sync(App::DeviceSync::Status);
  harness.jobs->run(JobKind::DeviceSync);
  synced.drain_messages();
  EXPECT_FALSE(synced.device_sync_failed);
  EXPECT_EQ(synced.store.device, (Device{"ABCDEF", "1234"}));
}

}  // namespace
}  // namespace kerno

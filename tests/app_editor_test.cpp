/*
 * Tests App's playlist editor, playlist removal, the file chooser and the update window.
 * playlist_editor_result takes the save, cancel and close presses. Saving checks the form: it
 * either keeps the form open with an error, or it stores the playlist, saves the store to disk and
 * queues a PlaylistLoad job. Removal goes through pending_delete and delete_dialog_result. It
 * deletes the playlist's cached catalogue and step sizes and clears everything built from a
 * dropped catalogue. Jobs sit in the harness's fake list until a test runs or fails them, and
 * their results arrive through drain_messages.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "app/app.hpp"
#include "app/browse_rules.hpp"
#include "platform/file_chooser.hpp"
#include "progress/progress.hpp"
#include "store/library.hpp"
#include "support/app_fakes.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno {
namespace {

using testing::AppHarness;

struct AppEditor : ::testing::Test {
  // Declared first so the data directory outlives the app, which writes its store and caches into
  // it.
  testing::TempDataDir dir;
  AppHarness harness;
  std::unique_ptr<App> app;

  void start(const Store& store) { app = harness.start(store); }

  // Presses save: the three flags are save, cancel and close, in that order, as the cancel test
  // also uses them.
  void submit(PlaylistForm form) {
    app->playlist_form = std::move(form);
    app->playlist_editor_result(true, false, false);
  }
};

PlaylistForm form_of(SourceKind kind) {
  PlaylistForm form;
  form.kind = kind;
  return form;
}

// A refused form stays open with an error message and all the typed text unchanged, and nothing is
// added to the store.
TEST_F(AppEditor, RefusesIncompleteInputAndKeepsWhatWasTyped) {
  start(Store{});
  const std::filesystem::path folder = dir.path() / "folder.m3u";
  // A directory named like a playlist file, to check that it is refused just like a missing file.
  std::filesystem::create_directory(folder);
  struct Case {
    const char* name;
    PlaylistForm form;
    const char* message;
  };
  auto login = [](std::string server, std::string user, std::string password) {
    PlaylistForm form = form_of(SourceKind::Login);
    form.server = std::move(server);
    form.username = std::move(user);
    form.password = std::move(password);
    return form;
  };
  auto link = [](std::string url) {
    PlaylistForm form = form_of(SourceKind::Link);
    form.url = std::move(url);
    return form;
  };
  auto file = [](std::string path) {
    PlaylistForm form = form_of(SourceKind::File);
    form.path = std::move(path);
    return form;
  };
  const Case cases[] = {
      {"no server", login("  ", "u", "p"), "Enter the server address from your provider."},
      {"no password", login("  tv.example  ", "u", " "), "Enter both your username and password."},
      {"capital scheme", link("HTTP://tv.example/list.m3u"),
       "Paste the full link we sent you. It starts with http:// or https://"},
      {"no scheme", link("tv.example/list.m3u"), "Paste the full link we sent you. It starts with http:// or https://"},
      {"quotes only", file(" \"\" "), "Choose an M3U file on this computer."},
      {"missing file", file((dir.path() / "none.m3u").string()), "That file wasn't found. Choose it again with Browse."},
      {"a folder", file(folder.string()), "That file wasn't found. Choose it again with Browse."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    submit(c.form);
    ASSERT_TRUE(app->playlist_form);
    EXPECT_EQ(app->playlist_form->error, c.message);
    EXPECT_EQ(app->playlist_form->server, c.form.server);
    EXPECT_EQ(app->playlist_form->password, c.form.password);
    EXPECT_EQ(app->playlist_form->url, c.form.url);
    EXPECT_EQ(app->playlist_form->path, c.form.path);
    EXPECT_TRUE(app->store.playlists.empty());
  }
}

TEST_F(AppEditor, AddsPlaylistsOfEveryKindAndLoadsThem) {
  Store store;
  // With next_id at 5, the three playlists added get ids 6, 7 and 8.
  store.next_id = 5;
  start(store);
  const std::filesystem::path file = dir.path() / "My List.m3u";
  std::ofstream(file) << "#EXTM3U\n";
  struct Case {
    const char* name;
    PlaylistForm form;
    Source source;
    std::string playlist_name;
  };
  PlaylistForm login = form_of(SourceKind::Login);
  login.server = " tv.example:8080/player_api.php ";
  login.username = " joe ";
  login.password = " secret ";
  PlaylistForm link = form_of(SourceKind::Link);
  link.url = "  http://  ";
  link.name = "  Family  ";
  PlaylistForm quoted = form_of(SourceKind::File);
  // Spaces and quotes go from the path, and the playlist is named after the file's stem, "My
  // List".
  quoted.path = " \"" + file.string() + "\" ";
  const Case cases[] = {
      {"login", login, XtreamSource{"http://tv.example:8080", "joe", "secret"}, "Kerno"},
      {"bare link", link, M3uUrlSource{"http://"}, "Family"},
      {"quoted file path", quoted, M3uFileSource{file.string()}, "My List"},
  };
  uint64_t expected_id = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting on Settings shows that a successful add returns to the home screen.
    app->screen = Screen{Screen::Kind::Settings};
    submit(c.form);
    EXPECT_FALSE(app->playlist_form);
    const Playlist* added = app->store.find_playlist(expected_id);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->source, c.source);
    EXPECT_EQ(added->name, c.playlist_name);
    EXPECT_EQ(added->added_at, harness.clock->unix);
    EXPECT_EQ(app->store.active, expected_id);
    EXPECT_EQ(app->screen, Screen::home());
    EXPECT_EQ(app->toasts.back().text, "Loading “" + c.playlist_name + "”…");
    ASSERT_TRUE(app->loading);
    // Reading the store back from disk shows the add was saved, not only kept in memory.
    EXPECT_TRUE(load_store().find_playlist(expected_id));
    ++expected_id;
  }
  // Every add loads without the cache.
  EXPECT_EQ(harness.jobs->count(JobKind::PlaylistLoad), 3u);
}

TEST_F(AppEditor, EditingTheNameOnlyKeepsEverything) {
  Store store;
  Playlist playlist = testing::xtream_playlist(1, "http://tv.example", "Old");
  playlist.account = Account{"Active", std::nullopt, "1", "0"};
  store.playlists = {playlist, testing::link_playlist(2, "http://127.0.0.1:9/b.m3u")};
  store.active = 2;
  start(store);
  // A cached catalogue for playlist 1, to show whether an edit keeps or deletes it.
  save_cached_catalog(1, playlist.source, testing::sample_catalog(1, 0, 0));

  PlaylistForm form = form_of(SourceKind::Login);
  form.edit_id = 1;
  form.name = "New";
  // The same server and credentials as the stored source, so the name is the only change.
  form.server = "http://tv.example";
  form.username = "user";
  form.password = "pass";
  submit(form);
  EXPECT_EQ(app->store.find_playlist(1)->name, "New");
  EXPECT_TRUE(app->store.find_playlist(1)->account);
  // A name-only edit doesn't make the playlist active, load it or touch its account or cache.
  EXPECT_EQ(app->store.active, 2u);
  EXPECT_EQ(app->toasts.back().text, "Playlist saved");
  EXPECT_EQ(harness.jobs->count(JobKind::PlaylistLoad), 0u);
  EXPECT_TRUE(load_cached_catalog(1, playlist.source));

  // Only the password changes: the account and cache go, and it loads as the active playlist.
  form.password = "other";
  // A changed password makes a new source. The account and cached catalogue are dropped, and the
  // playlist becomes active and loads.
  submit(form);
  EXPECT_FALSE(app->store.find_playlist(1)->account);
  EXPECT_EQ(std::get<XtreamSource>(app->store.find_playlist(1)->source).password, "other");
  EXPECT_FALSE(std::filesystem::exists(cached_catalog_path(1)));
  EXPECT_EQ(app->store.active, 1u);
  EXPECT_EQ(harness.jobs->count(JobKind::PlaylistLoad), 1u);
  EXPECT_EQ(app->toasts.back().text, "Loading “New”…");
  EXPECT_EQ(app->toasts.back().kind, ToastKind::Info);

  // A playlist deleted while its editor was open: nothing is saved and the user is told.
  const std::vector<Playlist> before = app->store.playlists;
  const size_t loads = harness.jobs->count(JobKind::PlaylistLoad);
  // No playlist has id 42, as if it had been removed while the editor was open.
  form.edit_id = 42;
  submit(form);
  EXPECT_EQ(app->toasts.back().text, "This playlist no longer exists, so your changes weren't saved.");
  EXPECT_EQ(app->toasts.back().kind, ToastKind::Error);
  EXPECT_FALSE(app->store.find_playlist(42));
  EXPECT_EQ(app->store.playlists, before);
  EXPECT_EQ(harness.jobs->count(JobKind::PlaylistLoad), loads);
  // The editor closes even though nothing was saved.
  EXPECT_FALSE(app->playlist_form);
}

// Each case installs a catalogue and everything built from it, then checks that the action clears
// all of it and bumps the generation.
TEST_F(AppEditor, ANewSourceOrRemovingTheLastPlaylistDropsTheCatalogueAndAllThatCameOfIt) {
  const Playlist playlist = testing::xtream_playlist(1, "http://127.0.0.1:9", "TV");
  const struct {
    const char* name;
    std::function<void()> act;
  } cases[] = {
      {"a new password", [&] {
         PlaylistForm form = form_of(SourceKind::Login);
         form.edit_id = 1;
         form.server = "http://127.0.0.1:9";
         form.username = "user";
         form.password = "changed";
         submit(form);
       }},
      {"the last playlist removed", [&] {
         app->pending_delete = 1;
         app->delete_dialog_result(DeleteChoice::Delete, false);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Store store;
    store.playlists = {playlist};
    store.active = 1;
    start(store);
    // The message carries the current load's number, so it installs the catalogue as that load's
    // answer.
    app->sender().send(msg::PlaylistLoaded{testing::sample_catalog(3, 3, 3, 0, true), 1, false, false,
                                           app->loading->load_number});
    app->drain_messages();
    ASSERT_TRUE(app->catalog);
    const Catalog& catalog = *app->catalog;
    (void)app->section_items(catalog, ItemKind::Movie, CategoryScope::All);
    // The second movie is selected and opened in details, and each detail cache gets an entry.
    select_item(app->section_view(ItemKind::Movie), catalog.movies, 1);
    app->details_item = catalog.movies.items[1];
    app->vod_info[1] = DetailLoading{};
    app->series_info[1] = DetailLoading{};
    app->epg[1] = EpgState{DetailLoading{}, harness.clock->instant};
    ASSERT_FALSE(app->top_rated.empty());
    ASSERT_FALSE(app->search_index.empty());
    ASSERT_GT(app->remembered_item_lists(), 0u);
    const uint64_t generation = app->catalog_generation;

    c.act();
    EXPECT_FALSE(app->catalog);
    EXPECT_GT(app->catalog_generation, generation);
    EXPECT_EQ(app->remembered_item_lists(), 0u);
    EXPECT_TRUE(app->top_rated.empty());
    EXPECT_TRUE(app->search_index.empty());
    EXPECT_FALSE(app->section_view(ItemKind::Movie).selected);
    EXPECT_FALSE(app->details_item);
    EXPECT_TRUE(app->vod_info.empty());
    EXPECT_TRUE(app->series_info.empty());
    EXPECT_TRUE(app->epg.empty());
  }
}

TEST_F(AppEditor, RenamingKeepsTheSourceWhateverFormItsServerWasStoredIn) {
  // Addresses as earlier versions or a hand edit left them, and one a user typed.
  for (const char* stored : {"http://tv.example", "http://tv.example/get.php", "tv.example:8080/"}) {
    Store store;
    Playlist playlist = testing::xtream_playlist(1, stored, "Old");
    playlist.account = Account{"Active", std::nullopt, "1", "0"};
    store.playlists = {playlist};
    store.active = 1;
    start(store);
    save_cached_catalog(1, playlist.source, testing::sample_catalog(1, 0, 0));
    // Clearing the jobs leaves only loads that the rename might queue to be counted.
    harness.jobs->jobs.clear();

    // The editor opens with the stored texts; only the name changes.
    const auto& login = std::get<XtreamSource>(playlist.source);
    PlaylistForm form = form_of(SourceKind::Login);
    form.edit_id = 1;
    form.name = "Renamed";
    form.server = login.server;
    form.username = login.username;
    form.password = login.password;
    submit(form);
    EXPECT_EQ(app->store.find_playlist(1)->source, playlist.source) << stored;
    EXPECT_TRUE(app->store.find_playlist(1)->account) << stored;
    EXPECT_TRUE(load_cached_catalog(1, playlist.source)) << stored;
    EXPECT_EQ(harness.jobs->count(JobKind::PlaylistLoad), 0u) << stored;
    EXPECT_EQ(app->toasts.back().text, "Playlist saved") << stored;
  }
}

TEST_F(AppEditor, RemovingAPlaylistRemovesItsFilesAndALateLoadWritesNone) {
  const std::filesystem::path list = dir.path() / "list.m3u";
  std::ofstream(list) << "#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1:9/1.ts\n";
  Store store;
  store.playlists = {testing::file_playlist(1, list.string(), "Mine"), testing::file_playlist(2, list.string(), "Kept")};
  store.active = 1;
  start(store);

  // A finished load of playlist 2 leaves its cache and sizes behind; removing it takes both.
  app->select_playlist(2, LoadFrom::Provider);
  // Running the load from the provider writes both the cached catalogue and the step sizes file
  // for playlist 2.
  harness.jobs->run(JobKind::PlaylistLoad);
  app->drain_messages();
  ASSERT_TRUE(load_cached_catalog(2, store.playlists[1].source));
  ASSERT_TRUE(std::filesystem::exists(step_sizes_path(2)));
  app->pending_delete = 2;
  app->delete_dialog_result(DeleteChoice::Delete, false);
  EXPECT_FALSE(std::filesystem::exists(cached_catalog_path(2)));
  EXPECT_FALSE(std::filesystem::exists(step_sizes_path(2)));

  // Playlist 1 is removed while its load still runs: the load ends later and writes nothing.
  harness.jobs->jobs.clear();
  // Playlist 1 is the active one here, so selecting it queues its load, which stays queued while
  // the playlist is removed.
  app->select_playlist(1, LoadFrom::Provider);
  ASSERT_EQ(harness.jobs->count(JobKind::PlaylistLoad), 1u);
  app->pending_delete = 1;
  app->delete_dialog_result(DeleteChoice::Delete, false);
  // The load runs only after the removal, and nothing is left on disk for playlist 1 once its
  // message is handled.
  harness.jobs->run(JobKind::PlaylistLoad);
  app->drain_messages();
  EXPECT_FALSE(std::filesystem::exists(cached_catalog_path(1)));
  EXPECT_FALSE(std::filesystem::exists(step_sizes_path(1)));
  EXPECT_TRUE(app->store.playlists.empty());
  EXPECT_FALSE(app->catalog);
}

TEST_F(AppEditor, ALoadFinishingAfterItsPlaylistWentLeavesNoCache) {
  // The load wrote its cache just before the playlist was removed: its message takes the files away.
  start(Store{});
  save_cached_catalog(7, M3uUrlSource{"http://127.0.0.1:9/a.m3u"}, testing::sample_catalog(1, 0, 0));
  std::ofstream(step_sizes_path(7)) << "1 2";
  // Playlist 7 is not in the store, so handling its finished load removes the cache and step sizes
  // it had written.
  app->handle_message(msg::PlaylistLoaded{testing::sample_catalog(1, 0, 0), 7, false, false, 1});
  EXPECT_FALSE(std::filesystem::exists(cached_catalog_path(7)));
  EXPECT_FALSE(std::filesystem::exists(step_sizes_path(7)));
}

TEST_F(AppEditor, BrowseFillsThePathFromTheChooserAndWaitsMeanwhile) {
  platform::ChooserAnswer pick;
  platform::FileChoice asked;
  auto env = harness.env();
  // The fake chooser records what it was asked and answers with whatever pick holds at that
  // moment.
  env.choose_file = [&](const platform::FileChoice& choice) {
    asked = choice;
    return pick;
  };
  // The App is built straight from the environment, after an empty store is saved for it to read.
  save_store(Store{});
  app = std::make_unique<App>(env);
  harness.jobs->jobs.clear();

  using platform::ChooserOutcome;
  struct Case {
    const char* name;
    platform::ChooserAnswer pick;
    std::string path;
    std::vector<std::string> notices;
  };
  const Case cases[] = {
      {"chosen", {ChooserOutcome::Chosen, "/tv/list.m3u"}, "/tv/list.m3u", {}},
      {"cancelled", {ChooserOutcome::Cancelled, {}}, "typed.m3u", {}},
      {"no chooser installed", {ChooserOutcome::Unavailable, {}}, "typed.m3u",
       {"No file chooser is installed. Type the playlist file's path instead."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->toasts.clear();
    app->playlist_form = form_of(SourceKind::File);
    app->playlist_form->path = "typed.m3u";
    pick = c.pick;
    app->browse_playlist_file();
    // The chooser only runs as a queued job, so the form shows it is browsing until that job runs.
    EXPECT_TRUE(app->playlist_form->browsing);
    // While the chooser is open a second click opens none, and the editor's
    // buttons wait.
    app->browse_playlist_file();
    EXPECT_EQ(harness.jobs->count(JobKind::FileChooser), 1u);
    // Cancel is pressed while browsing, and the form must stay open.
    app->playlist_editor_result(false, true, false);
    ASSERT_TRUE(app->playlist_form);
    harness.jobs->run(JobKind::FileChooser);
    app->drain_messages();
    EXPECT_EQ(asked.title, "Choose a playlist file");
    EXPECT_FALSE(app->playlist_form->browsing);
    EXPECT_EQ(app->playlist_form->path, c.path);
    std::vector<std::string> shown;
    for (const Toast& toast : app->toasts) shown.push_back(toast.text);
    // A chosen path replaces the typed one. A cancel keeps the typed path. Only a missing chooser
    // shows a notice.
    EXPECT_EQ(shown, c.notices);
  }

  // An answer that comes after the editor closed changes nothing.
  app->browse_playlist_file();
  // The form is closed before the chooser's job runs.
  app->playlist_form.reset();
  harness.jobs->run(JobKind::FileChooser);
  app->drain_messages();
  EXPECT_FALSE(app->playlist_form);
}

TEST_F(AppEditor, CancelOrDismissClosesWithoutSaving) {
  start(Store{});
  // Either cancel or close shuts the editor without saving, while pressing nothing keeps it open.
  for (auto [cancel, close] : {std::pair{true, false}, std::pair{false, true}}) {
    app->playlist_form = form_of(SourceKind::Link);
    app->playlist_editor_result(false, cancel, close);
    EXPECT_FALSE(app->playlist_form);
  }
  app->playlist_form = form_of(SourceKind::Link);
  app->playlist_editor_result(false, false, false);
  EXPECT_TRUE(app->playlist_form);
  EXPECT_TRUE(app->store.playlists.empty());
}

TEST_F(AppEditor, DeletingTheActivePlaylistWhilePlayingStopsAndMovesOn) {
  Store store;
  store.playlists = {testing::link_playlist(1, "http://127.0.0.1:9/a.m3u", "First"),
                     testing::link_playlist(2, "http://127.0.0.1:9/b.m3u", "Second")};
  store.active = 1;
  // A favourite saved for playlist 1, which must go with the playlist.
  store.favorites = {Saved{1, Item{}, 0, ""}};
  start(store);
  // A cache for playlist 2, so the load that follows the removal can be read from it.
  save_cached_catalog(2, store.playlists[1].source, testing::sample_catalog(2, 0, 0));
  app->now_playing = NowPlaying{};
  app->now_playing->return_screen = Screen::browse_of(ItemKind::Movie);
  app->screen = Screen::player();
  app->fullscreen = true;
  app->seek_drag = 0.5f;

  app->pending_delete = 1;
  app->delete_dialog_result(DeleteChoice::Delete, false);
  EXPECT_FALSE(app->pending_delete);
  // Removing the playing playlist sends a single stop to the player. It then ends playback, leaves
  // fullscreen (asking the window to follow) and drops any seek drag. The screen goes back to the
  // player's return screen.
  EXPECT_EQ(harness.player->commands, std::vector<std::vector<std::string>>{{"stop"}});
  EXPECT_FALSE(app->now_playing);
  EXPECT_EQ(app->screen, Screen::browse_of(ItemKind::Movie));
  EXPECT_FALSE(app->fullscreen);
  EXPECT_TRUE(app->window_requests.leave_fullscreen);
  EXPECT_FALSE(app->seek_drag);
  EXPECT_FALSE(app->store.find_playlist(1));
  EXPECT_TRUE(app->store.favorites.empty());
  // The remaining playlist becomes active and starts loading.
  EXPECT_EQ(app->store.active, 2u);
  EXPECT_EQ(app->toasts.back().text, "Removed “First”");

  // The next playlist loads from its cache.
  harness.jobs->run(JobKind::PlaylistLoad);
  app->drain_messages();
  ASSERT_TRUE(app->catalog);
  // Two live items show that the catalogue came from playlist 2's cache.
  EXPECT_EQ(app->catalog->live.items.size(), 2u);
  EXPECT_FALSE(load_store().find_playlist(1));
}

TEST_F(AppEditor, DeletingAnotherPlaylistLeavesPlaybackAlone) {
  Store store;
  store.playlists = {testing::link_playlist(1, "http://127.0.0.1:9/a.m3u", "First"),
                     testing::link_playlist(2, "http://127.0.0.1:9/b.m3u", "Second")};
  store.active = 1;
  start(store);
  app->now_playing = NowPlaying{};
  app->screen = Screen::player();
  const bool was_loading = app->loading.has_value();

  app->pending_delete = 2;
  // DeleteChoice::None leaves the question open. Cancel, tried at the end, closes it without
  // removing anything.
  app->delete_dialog_result(DeleteChoice::None, false);
  EXPECT_EQ(app->pending_delete, 2u);
  app->delete_dialog_result(DeleteChoice::Delete, false);
  EXPECT_TRUE(app->now_playing);
  EXPECT_EQ(app->screen, Screen::player());
  EXPECT_TRUE(harness.player->commands.empty());
  // Removing a playlist that isn't active leaves playback, the screen and any running load as they
  // were.
  EXPECT_EQ(app->loading.has_value(), was_loading);
  EXPECT_EQ(app->store.active, 1u);
  EXPECT_EQ(app->toasts.back().text, "Removed “Second”");

  app->pending_delete = 1;
  app->delete_dialog_result(DeleteChoice::Cancel, false);
  EXPECT_FALSE(app->pending_delete);
  EXPECT_TRUE(app->store.find_playlist(1));
}

TEST_F(AppEditor, TheUpdateWindowStaysWhileItsDownloadRuns) {
  start(Store{});
  harness.jobs->jobs.clear();
  app->update = UpdateInfo{"9.9.9", "http://127.0.0.1:9/setup", "", ""};
  // InstallNow starts one download, and pressing it again while the download runs queues no second
  // one.
  app->update_dialog_result(UpdateChoice::InstallNow, false);
  ASSERT_TRUE(app->update_download);
  EXPECT_EQ(harness.jobs->count(JobKind::UpdateDownload), 1u);
  app->update_dialog_result(UpdateChoice::InstallNow, false);
  EXPECT_EQ(harness.jobs->count(JobKind::UpdateDownload), 1u);

  // Closing (the second argument) while the download runs keeps the update window open.
  app->update_dialog_result(UpdateChoice::None, true);
  EXPECT_TRUE(app->update);
  // A download whose thread never ran still ends, so the window can close.
  harness.jobs->fail(JobKind::UpdateDownload);
  app->drain_messages();
  EXPECT_FALSE(app->update_download);
  EXPECT_EQ(app->toasts.back().text, "The update couldn't be downloaded. Try again later.");
  app->update_dialog_result(UpdateChoice::None, true);
  EXPECT_FALSE(app->update);
}

}  // namespace
}  // namespace kerno

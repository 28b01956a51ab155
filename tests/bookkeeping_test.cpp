/*
 * Tests the store's bookkeeping: recent history, favorites, removing playlists with their files,
 * handing out playlist ids, the device secret and the per-playlist views of saved entries. Each
 * test first makes a TempDataDir, so what the functions save, and what load_store reads back,
 * lands in a folder of its own. The last test shows the data folder is taken from
 * TALVESK_DATA_DIR. Entries are told apart by playlist id and item key together, and most checks
 * compare the "playlist/key" strings that keys() builds.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "store/bookkeeping.hpp"
#include "store/files.hpp"
#include "store/library.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno {
namespace {
using testing::TempDataDir;

// A live item where only the key varies; every one is named "Ch", so list comparisons turn on the
// key and the playlist id alone.
Item channel(std::string key) {
  return make_item({.key = std::move(key), .kind = ItemKind::Live, .name = "Ch"});
}

// Renders each entry as "playlist/key". Playlist 2 with key "a" gives "2/a", so an order check is
// one vector comparison.
std::vector<std::string> keys(const std::vector<Saved>& list) {
  std::vector<std::string> out;
  for (const auto& saved : list) out.push_back(std::to_string(saved.playlist) + "/" + std::string(saved.item.key()));
  return out;
}

TEST(Bookkeeping, HistoryMovesRewatchedItemsToTheFrontAndKeepsSixty) {
  TempDataDir dir;
  Store store;
  add_recent(store, 1, channel("a"), "", 1'700'000'000);
  add_recent(store, 1, channel("b"), "", 1'700'000'000);
  add_recent(store, 2, channel("a"), "", 1'700'000'000);
  // Adding (1, a) again drops its older entry and puts it first. (2, a) stays a separate entry
  // because its playlist differs, so three entries remain.
  add_recent(store, 1, channel("a"), "S01 E02", 1'700'000'600);
  EXPECT_EQ(keys(store.recent), (std::vector<std::string>{"1/a", "2/a", "1/b"}));
  EXPECT_EQ(store.recent[0].subtitle, "S01 E02");
  EXPECT_EQ(store.recent[0].at, 1'700'000'600);  // stamped with the moment it was watched again
  EXPECT_EQ(load_store().recent, store.recent);  // saved

  // Sixty more adds push out all three earlier entries. The newest, "59", is at the front and "0"
  // at the back, so the cap drops entries from the tail.
  for (int i = 0; i < 60; ++i) add_recent(store, 3, channel(std::to_string(i)), "", 1'700'000'000);
  EXPECT_EQ(store.recent.size(), 60u);
  EXPECT_EQ(store.recent.front().item.key(), "59");
  EXPECT_EQ(store.recent.back().item.key(), "0");
}

TEST(Bookkeeping, ToggleFavoriteTwiceRestoresTheList) {
  TempDataDir dir;
  Store store;
  // A favorite added beforehand makes the baseline non-empty, so the final check also proves that
  // toggling off removes only (1, a).
  toggle_favorite(store, 1, channel("x"), 1'700'000'000);
  auto before = store.favorites;
  EXPECT_TRUE(toggle_favorite(store, 1, channel("a"), 1'700'000'000).now_favorite);
  EXPECT_TRUE(is_favorite(store, 1, "a"));
  // Favorites are keyed by playlist as well as key: playlist 2 does not see playlist 1's "a".
  EXPECT_FALSE(is_favorite(store, 2, "a"));
  EXPECT_FALSE(toggle_favorite(store, 1, channel("a"), 1'700'000'000).now_favorite);
  EXPECT_EQ(store.favorites, before);
}

TEST(Bookkeeping, RemovingPlaylistsClearsTheirEntriesAndPicksTheFirstRemaining) {
  TempDataDir dir;
  Store store;
  for (uint64_t id : {1, 2, 3}) store.playlists.push_back(Playlist{id, "P", M3uUrlSource{"u"}, 0, std::nullopt});
  store.active = 2;
  store.favorites = {Saved{1, channel("a"), 0, ""}, Saved{2, channel("b"), 0, ""}, Saved{3, channel("c"), 0, ""}};
  store.recent = store.favorites;
  // Removing the active playlist 2 makes 1, the first remaining, active. It also drops playlist
  // 2's entries from both favorites and recent.
  remove_playlist(store, 2);
  EXPECT_EQ(store.active, 1u);
  EXPECT_EQ(keys(store.favorites), (std::vector<std::string>{"1/a", "3/c"}));
  EXPECT_EQ(keys(store.recent), (std::vector<std::string>{"1/a", "3/c"}));
  remove_playlist(store, 3);  // not active: stays on 1
  EXPECT_EQ(store.active, 1u);
  // With no playlists left, active becomes nullopt instead of a stale id.
  remove_playlist(store, 1);
  EXPECT_EQ(store.active, std::nullopt);
}

// A removed playlist's files go with it: its cache and its sizes file.
TEST(Bookkeeping, RemovingAPlaylistRemovesItsFiles) {
  TempDataDir dir;
  Store store;
  for (uint64_t id : {1, 2}) {
    store.playlists.push_back(Playlist{id, "P", M3uUrlSource{"u"}, 0, std::nullopt});
    save_cached_catalog(id, M3uUrlSource{"u"}, Catalog{});
    // Each id gets a cache and a hand-written sizes file; only their existence matters.
    std::ofstream(step_sizes_path(id)) << "1 2 3 4";
  }
  // playlist_files_exist must see playlist 1's files first, so their absence afterwards comes from
  // the removal.
  ASSERT_TRUE(playlist_files_exist(1));
  remove_playlist(store, 1);
  EXPECT_FALSE(std::filesystem::exists(cached_catalog_path(1)));
  EXPECT_FALSE(std::filesystem::exists(step_sizes_path(1)));
  // Playlist 2's files survive, so removal touches only the id it is given.
  EXPECT_TRUE(std::filesystem::exists(cached_catalog_path(2)));
  EXPECT_TRUE(std::filesystem::exists(step_sizes_path(2)));
}

TEST(Bookkeeping, PlaylistIdsAreNeverHandedOutTwice) {
  TempDataDir dir;
  Store store;
  EXPECT_EQ(next_playlist_id(store), 1u);
  store.next_id = 3;
  store.playlists.push_back(Playlist{10, "P", M3uUrlSource{"u"}, 0, std::nullopt});
  // With next_id at 3 and playlist 10 in use, the id given is 11, one past the largest in use, and
  // next_id moves to it.
  EXPECT_EQ(next_playlist_id(store), 11u);
  EXPECT_EQ(store.next_id, 11u);
  store.playlists.clear();
  // Once the playlists are cleared, 11 is still not given again, and the next id is 12.
  EXPECT_EQ(next_playlist_id(store), 12u);

  // A hand-edited library at the top of the range never wraps to an id in use.
  store.next_id = UINT64_MAX;
  // At UINT64_MAX the counter cannot go up, and the id given is 2, the lowest one not held by a
  // playlist here.
  store.playlists = {Playlist{1, "P", M3uUrlSource{"u"}, 0, std::nullopt}};
  EXPECT_EQ(next_playlist_id(store), 2u);
}

// An id whose files are still in the data folder is passed over; a playlist
// added under an id that has some (only at the top of the range) starts
// without them.
TEST(Bookkeeping, ANewPlaylistStartsWithoutAnEarlierOnesFiles) {
  TempDataDir dir;
  save_cached_catalog(1, M3uUrlSource{"http://old.example/a.m3u"}, Catalog{});
  std::ofstream(step_sizes_path(2)) << "1 2 3 4";
  // A symlink whose target is missing still marks id 3 as taken, even though
  // std::filesystem::exists would report it absent.
  std::filesystem::create_symlink("nowhere", step_sizes_path(3));
  Store store;
  // Ids 1 to 3 each have something in the data folder, so all three are passed over.
  EXPECT_EQ(next_playlist_id(store), 4u);
  EXPECT_EQ(store.next_id, 4u);

  store.next_id = UINT64_MAX;
  store.playlists = {Playlist{5, "P", M3uUrlSource{"u"}, 0, std::nullopt}};
  // At the top of the range the new playlist takes id 1, which no playlist holds. The stale cache
  // under that id is deleted, not inherited.
  EXPECT_EQ(add_playlist(store, "New", M3uUrlSource{"http://new.example/a.m3u"}, 99), 1u);
  EXPECT_FALSE(std::filesystem::exists(cached_catalog_path(1)));
  ASSERT_EQ(store.playlists.size(), 2u);
  EXPECT_EQ(store.playlists[1], (Playlist{1, "New", M3uUrlSource{"http://new.example/a.m3u"}, 99, std::nullopt}));
}

TEST(Bookkeeping, DeviceSecretIsMadeOnceAndSaved) {
  TempDataDir dir;
  Store store;
  int calls = 0;
  auto generator = [&]() -> std::optional<std::string> {
    ++calls;
    return "s3cret";
  };
  // The generator's answer becomes the store's secret and is saved at once; made.saved carries
  // that save's result.
  DeviceSecret made = ensure_device_secret(store, generator);
  EXPECT_EQ(made.secret, "s3cret");
  EXPECT_TRUE(made.saved.ok());
  EXPECT_EQ(load_store().device_secret, "s3cret");
  std::filesystem::remove(library_path());
  // With the library file deleted, the secret already in the store is returned without calling the
  // generator or writing the file again.
  EXPECT_EQ(ensure_device_secret(store, generator).secret, "s3cret");
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(std::filesystem::exists(library_path()));  // nothing new to write

  Store fresh;
  // A generator that yields nothing gives no secret and leaves device_secret empty.
  EXPECT_EQ(ensure_device_secret(fresh, [] { return std::optional<std::string>(); }).secret, std::nullopt);
  EXPECT_EQ(fresh.device_secret, "");

  // A save that fails is told; the secret is still used for this run.
  const std::filesystem::path blocked = dir.path() / "blocked";  // a file where the data folder should be
  std::ofstream(blocked) << "x";
  ::setenv("TALVESK_DATA_DIR", blocked.c_str(), 1);
  Store unsaved;
  DeviceSecret kept = ensure_device_secret(unsaved, generator);
  EXPECT_EQ(kept.secret, "s3cret");
  EXPECT_FALSE(kept.saved.ok());
}

TEST(Bookkeeping, SavedViewsFollowTheSelectedPlaylist) {
  std::vector<Saved> list = {Saved{1, channel("a"), 0, ""}, Saved{2, channel("b"), 0, ""},
                             Saved{2, channel("c"), 0, ""}, Saved{2, channel("d"), 0, ""}};
  // With no playlist selected the view is empty, not every entry.
  EXPECT_TRUE(saved_for_playlist(list, std::nullopt).empty());
  EXPECT_EQ(keys(saved_for_playlist(list, 2)), (std::vector<std::string>{"2/b", "2/c", "2/d"}));
  // The take form stops after the count given and keeps list order: the first two of b, c, d.
  EXPECT_EQ(keys(saved_for_playlist_take(list, 2, 2)), (std::vector<std::string>{"2/b", "2/c"}));
  auto copy = list;
  // Clearing with no playlist leaves the list untouched.
  clear_saved_for_playlist(copy, std::nullopt);
  EXPECT_EQ(copy, list);
  clear_saved_for_playlist(copy, 2);
  EXPECT_EQ(keys(copy), (std::vector<std::string>{"1/a"}));
  // Only the entry that matches both playlist 2 and key "c" goes; the others keep their order.
  remove_saved_entry(list, 2, "c");
  EXPECT_EQ(keys(list), (std::vector<std::string>{"1/a", "2/b", "2/d"}));
}

}  // namespace
}  // namespace kerno

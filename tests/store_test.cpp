#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <thread>

#include "catalog/sections.hpp"
#include "model/json_form.hpp"
#include "platform/files.hpp"
#include "store/bookkeeping.hpp"
#include "store/files.hpp"
#include "store/library.hpp"
#include "support/file_size_limit.hpp"
#include "support/small_data_folder.hpp"
#include "support/special_files.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno {
namespace {
namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::TempDataDir;

std::string read_file(const fs::path& path) { return platform::read_whole_file(path).value_or("<unreadable>"); }

void write_file(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

std::vector<fs::path> files_in(const fs::path& folder) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

Catalog catalog_of_bytes(size_t bytes) {
  std::vector<Item> items;
  for (size_t i = 0; i * 100 < bytes; ++i) {
    items.push_back(make_item({.key = "live:" + std::to_string(i), .kind = ItemKind::Live,
                               .name = "Channel " + std::to_string(i) + std::string(60, 'x'), .group = "G"}));
  }
  Catalog catalog;
  catalog.live = build_section(std::move(items), {});
  return catalog;
}

TEST(DataFolder, FollowsTheEnvironment) {
  ::setenv("TALVESK_DATA_DIR", "/some/where", 1);
  EXPECT_EQ(data_dir(), fs::path("/some/where"));
  ::setenv("TALVESK_DATA_DIR", "", 1);
  EXPECT_EQ(data_dir(), fs::path(""));
  ::unsetenv("TALVESK_DATA_DIR");
  ::setenv("XDG_DATA_HOME", "/xdg", 1);
  EXPECT_EQ(data_dir(), fs::path("/xdg/Kerno"));
  ::setenv("XDG_DATA_HOME", "relative", 1);
  ::setenv("HOME", "/home/user", 1);
  EXPECT_EQ(data_dir(), fs::path("/home/user/.local/share/Kerno"));
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(data_dir(), fs::path("./Kerno"));
}

TEST(Library, MissingFileGivesDefaultAndWritesNothing) {
  TempDataDir dir;
  fs::path folder = dir.path() / "not" / "yet";
  ::setenv("TALVESK_DATA_DIR", folder.c_str(), 1);
  StoreLoadReport report;
  EXPECT_EQ(load_store(&report), Store{});
  EXPECT_FALSE(report.damaged);
  EXPECT_FALSE(fs::exists(folder));

  ASSERT_TRUE(save_store(Store{}).ok());
  std::string text = read_file(folder / "library.json");
  EXPECT_EQ(text.substr(0, 2), "{\n");
  EXPECT_EQ(text.substr(2, text.find('\n', 2) - 2), "  \"playlists\": [],");
  EXPECT_EQ(text.back(), '}');
  EXPECT_EQ(files_in(folder), std::vector<fs::path>{"library.json"});  // no "tmp" sibling left
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(folder / "library.json"), 0600u);
}

TEST(Library, SavedLibraryLoadsBackWithSearchNames) {
  TempDataDir dir;
  Store store;
  store.playlists.push_back(Playlist{1, "P", M3uUrlSource{"http://x"}, 0, std::nullopt});
  store.recent.push_back(Saved{1, make_item({.key = "k", .kind = ItemKind::Live, .name = "ÄRZTE TV"}), 3, ""});
  ASSERT_TRUE(save_store(store).ok());
  Store loaded = load_store();
  EXPECT_EQ(loaded.playlists, store.playlists);
  EXPECT_EQ(loaded.recent.at(0).item.search_name(), "ärzte tv");
}

TEST(Library, DamagedFileIsKeptAsideAndNeverOverwritten) {
  const char* damaged[] = {"{\"playlists\": []} trailing", "\xEF\xBB\xBF{}",
                           R"({"settings": {"player": "Winamp"}})", "not json at all"};
  for (const char* content : damaged) {
    TempDataDir dir;
    write_file(dir.path() / "library.json", content);
    StoreLoadReport report;
    EXPECT_EQ(load_store(&report), Store{}) << content;
    ASSERT_TRUE(report.damaged);
    ASSERT_FALSE(report.kept_aside_as.empty());
    EXPECT_EQ(report.kept_aside_as.filename().string().rfind("library.json.damaged-", 0), 0u);
    EXPECT_EQ(read_file(report.kept_aside_as), content);

    ASSERT_TRUE(save_store(Store{}).ok());
    EXPECT_EQ(read_file(report.kept_aside_as), content);
    EXPECT_TRUE(parse_store(read_file(dir.path() / "library.json")).ok());
  }
}

TEST(Library, AFolderInPlaceOfTheFileIsMovedAsideToo) {
  TempDataDir dir;
  fs::create_directories(dir.path() / "library.json" / "inner");
  StoreLoadReport report;
  EXPECT_EQ(load_store(&report), Store{});
  EXPECT_TRUE(report.damaged);
  EXPECT_TRUE(fs::is_directory(report.kept_aside_as / "inner"));
  EXPECT_TRUE(save_store(Store{}).ok());
}

// A named pipe (with no writer) or a device in place of the file is neither
// waited on nor read: the start goes on at once with the default library, and
// the node itself is kept aside as it is, as any damaged file would be.
TEST(Library, APipeOrADeviceInPlaceOfTheFileIsSetAsideAtOnce) {
  for (bool pipe : {true, false}) {
    TempDataDir dir;
    const fs::path path = dir.path() / "library.json";
    std::optional<testing::Fifo> fifo;
    if (pipe) {
      fifo.emplace(path);
    } else {
      fs::create_symlink("/dev/zero", path);
    }
    const testing::Fifo unused(dir.path() / "unused");
    StoreLoadReport report;
    Store store;
    EXPECT_TRUE(testing::finishes_within(std::chrono::seconds(10), fifo ? *fifo : unused,
                                         [&] { store = load_store(&report); }))
        << pipe;
    EXPECT_EQ(store, Store{}) << pipe;
    EXPECT_TRUE(report.damaged) << pipe;
    ASSERT_FALSE(report.kept_aside_as.empty()) << pipe;
    const fs::file_status aside = fs::symlink_status(report.kept_aside_as);
    EXPECT_TRUE(pipe ? fs::is_fifo(aside) : fs::is_symlink(aside)) << pipe;
    ASSERT_TRUE(save_store(Store{}).ok()) << pipe;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << pipe;
  }
}

TEST(Library, SaveFailureIsReported) {
  TempDataDir dir;
  // A plain file where the data folder should be: no user, root included, can write below it.
  fs::path blocked = dir.path() / "blocked";
  write_file(blocked, "x");
  ::setenv("TALVESK_DATA_DIR", blocked.c_str(), 1);
  Status status = save_store(Store{});
  EXPECT_FALSE(status.ok());
  EXPECT_FALSE(status.error().empty());
}

TEST(Library, FailedWriteKeepsThePreviousFile) {
  TempDataDir dir;
  Store first;
  first.next_id = 1;
  ASSERT_TRUE(save_store(first).ok());
  // A folder where the temporary sibling goes makes the write fail.
  fs::create_directories(dir.path() / "library.tmp" / "x");
  Store second;
  second.next_id = 2;
  EXPECT_FALSE(save_store(second).ok());
  EXPECT_EQ(load_store().next_id, 1u);
}

TEST(WriteAtomic, AFailedWriteRemovesItsTemporaryAndKeepsTheFile) {
  TempDataDir dir;
  const fs::path target = dir.path() / "cache" / "playlist-1.json";
  ASSERT_TRUE(write_atomic(target, "before").ok());
  {
    FileSizeLimit limit(64 * 1024);
    Status status = write_atomic(target, std::string(1 << 20, 'x'));
    EXPECT_FALSE(status.ok());
  }
  EXPECT_EQ(read_file(target), "before");
  EXPECT_EQ(files_in(dir.path() / "cache"), std::vector<fs::path>{"playlist-1.json"});
}

TEST(Library, StartRemovesWhatUnfinishedWritesLeft) {
  TempDataDir dir;
  ASSERT_TRUE(save_store(Store{}).ok());
  // What a write killed half-way leaves, next to files that are not ours.
  for (const char* name : {"library.tmp", "cache/playlist-3.tmp", "cache/playlist-12.tmp", "cache/playlist-.tmp",
                           "cache/playlist-x.tmp", "cache/notes.tmp", "cache/playlist-3.json", "other.tmp",
                           "sizes_3.tmp", "sizes_x.tmp", "sizes_3.txt"}) {
    write_file(dir.path() / name, "partial");
  }
  load_store();
  EXPECT_EQ(files_in(dir.path()),
            (std::vector<fs::path>{"cache", "library.json", "other.tmp", "sizes_3.txt", "sizes_x.tmp"}));
  EXPECT_EQ(files_in(dir.path() / "cache"),
            (std::vector<fs::path>{"notes.tmp", "playlist-.tmp", "playlist-3.json", "playlist-x.tmp"}));
}

TEST(Library, PlaylistsSharingAnIdGetFreshOnes) {
  TempDataDir dir;
  Store written;
  for (auto [id, name] : {std::pair{4, "A"}, {4, "B"}, {2, "C"}, {2, "D"}}) {
    written.playlists.push_back(Playlist{static_cast<uint64_t>(id), name, M3uUrlSource{"http://x"}, 0, std::nullopt});
  }
  written.active = 4;
  written.next_id = 3;
  ASSERT_TRUE(save_store(written).ok());
  StoreLoadReport report;
  Store store = load_store(&report);
  ASSERT_FALSE(report.damaged);
  EXPECT_EQ(report.renumbered, 2u);
  std::vector<std::pair<std::string, uint64_t>> ids;
  for (const Playlist& playlist : store.playlists) ids.emplace_back(playlist.name, playlist.id);
  EXPECT_EQ(ids, (std::vector<std::pair<std::string, uint64_t>>{{"A", 4}, {"B", 5}, {"C", 2}, {"D", 6}}));
  EXPECT_EQ(store.active, 4u);  // the first of the id keeps it (its cache only if it wrote it)
  EXPECT_EQ(store.next_id, 6u);
}

TEST(SmallDisk, ACacheNeverTakesTheRoomTheLibraryNeeds) {
  testing::SmallDataFolder folder(200 * 1024);
  if (!folder.mounted()) GTEST_SKIP() << "can't mount a small file system here: " << folder.why_not();
  Store store;
  store.playlists.push_back(Playlist{1, "P", M3uUrlSource{"http://x"}, 0, std::nullopt});
  ASSERT_TRUE(save_store(store).ok());

  // A write larger than the disk fails and gives back what it took.
  Status status = write_atomic(cached_catalog_path(1), std::string(400 * 1024, 'x'));
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(files_in(folder.path() / "cache"), std::vector<fs::path>{});

  // A cache that would leave the library no room is not written at all.
  save_cached_catalog(1, store.playlists[0].source, catalog_of_bytes(120 * 1024));
  EXPECT_EQ(load_cached_catalog(1, store.playlists[0].source), std::nullopt);
  EXPECT_EQ(files_in(folder.path() / "cache"), std::vector<fs::path>{});

  store.settings.volume = 42;
  ASSERT_TRUE(save_store(store).ok());
  EXPECT_EQ(load_store().settings.volume, 42);
}

TEST(WriteAtomic, ConcurrentWritersOfOneFileNeverMixTheirBytes) {
  TempDataDir dir;
  fs::path target = dir.path() / "cache" / "playlist-1.json";
  std::string a(1 << 20, 'a'), b(1 << 20, 'b');
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (int i = 0; i < 8; ++i) {
    writers.emplace_back([&, i] {
      for (int round = 0; round < 5; ++round) {
        if (!write_atomic(target, i % 2 ? a : b).ok()) ++failures;
      }
    });
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(failures, 0);
  std::string content = read_file(target);
  EXPECT_TRUE(content == a || content == b);
  EXPECT_FALSE(fs::exists(dir.path() / "cache" / "playlist-1.tmp"));
}

TEST(Caches, SaveLoadDeleteAndClear) {
  TempDataDir dir;
  const Source source = M3uUrlSource{"http://joe:s3cret@tv.example/list.m3u"};
  EXPECT_EQ(cached_catalog_path(7), dir.path() / "cache" / "playlist-7.json");
  EXPECT_EQ(load_cached_catalog(7, source), std::nullopt);
  delete_cached_catalog(7);  // nothing there: nothing happens

  Catalog catalog;
  catalog.fetched_at = 123;
  catalog.live = build_section({make_item({.key = "live:1", .kind = ItemKind::Live, .name = "ÄRZTE TV", .group = "DE"})}, {});
  save_cached_catalog(7, source, catalog);
  EXPECT_EQ(mode_of(dir.path() / "cache"), 0700u);
  // The file names the playlist that wrote it first, by its id and a digest
  // of its source, not by its login; the catalogue follows as ever.
  std::string text = read_file(cached_catalog_path(7));
  EXPECT_TRUE(text.starts_with("{\"playlist_id\":7,\"source_sha256\":\"")) << text.substr(0, 100);
  EXPECT_EQ(text.find("s3cret"), std::string::npos);
  EXPECT_TRUE(text.ends_with(catalog_to_json(catalog).substr(1)));

  auto loaded = load_cached_catalog(7, source);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->fetched_at, 123);
  EXPECT_EQ(loaded->live.items.at(0).search_name(), "ärzte tv");

  // A damaged cache counts as absent, and stays until a save replaces it.
  write_file(cached_catalog_path(8), text + "x");
  EXPECT_EQ(load_cached_catalog(8, source), std::nullopt);
  EXPECT_TRUE(fs::exists(cached_catalog_path(8)));

  delete_cached_catalog(7);
  EXPECT_FALSE(fs::exists(cached_catalog_path(7)));
  save_cached_catalog(7, source, catalog);
  clear_cache();
  EXPECT_FALSE(fs::exists(dir.path() / "cache"));
  EXPECT_EQ(load_cached_catalog(7, source), std::nullopt);
}

// A cache is read only by the playlist that wrote it: same id, same source.
// Any other is removed when it is found, since it can never be read.
TEST(Caches, OnlyThePlaylistThatWroteACacheReadsIt) {
  const Source mine = M3uUrlSource{"http://tv.example/list.m3u"};
  const Catalog catalog = catalog_of_bytes(1000);
  const struct {
    const char* what;
    std::function<void(const fs::path&)> write;  // writes playlist 7's cache file
    bool read;
  } cases[] = {
      {"written by the playlist", [&](const fs::path&) { save_cached_catalog(7, mine, catalog); }, true},
      {"another source under the id",
       [&](const fs::path&) { save_cached_catalog(7, M3uUrlSource{"http://other.example/list.m3u"}, catalog); }, false},
      {"the same address as a login's server",
       [&](const fs::path&) { save_cached_catalog(7, XtreamSource{"http://tv.example/list.m3u", "", ""}, catalog); },
       false},
      {"another playlist's file under this name",
       [&](const fs::path& path) {
         save_cached_catalog(8, mine, catalog);
         fs::rename(cached_catalog_path(8), path);
       },
       false},
      {"an earlier version's, naming no playlist", [&](const fs::path& path) { write_file(path, catalog_to_json(catalog)); },
       false},
  };
  for (const auto& c : cases) {
    TempDataDir dir;
    const fs::path path = cached_catalog_path(7);
    c.write(path);
    ASSERT_TRUE(fs::exists(path)) << c.what;
    auto loaded = load_cached_catalog(7, mine);
    EXPECT_EQ(loaded.has_value(), c.read) << c.what;
    if (loaded) {
      EXPECT_EQ(loaded->live.items.size(), catalog.live.items.size()) << c.what;
    }
    EXPECT_EQ(fs::exists(path), c.read) << c.what;
  }
}

// After a damaged library is set aside, ids start again at 1: the caches and
// sizes files of the playlists it held go with it, and nothing else does.
TEST(Library, ADamagedLibraryTakesItsPlaylistsFilesAlong) {
  TempDataDir dir;
  save_cached_catalog(1, M3uUrlSource{"http://old.example/a.m3u"}, catalog_of_bytes(1000));
  save_cached_catalog(12, M3uUrlSource{"http://old.example/b.m3u"}, catalog_of_bytes(1000));
  for (const char* name : {"sizes_1.txt", "sizes_12.txt", "sizes_x.txt", "cache/notes.json", "notes.txt"}) {
    write_file(dir.path() / name, "1 2 3 4");
  }
  write_file(dir.path() / "library.json", "{ not json");
  StoreLoadReport report;
  EXPECT_EQ(load_store(&report), Store{});
  ASSERT_TRUE(report.damaged);
  EXPECT_EQ(files_in(dir.path() / "cache"), std::vector<fs::path>{"notes.json"});
  EXPECT_EQ(files_in(dir.path()), (std::vector<fs::path>{"cache", report.kept_aside_as.filename(), "notes.txt",
                                                         "sizes_x.txt"}));

  // A library that reads well keeps every file, its playlists' and others'.
  save_cached_catalog(1, M3uUrlSource{"http://old.example/a.m3u"}, catalog_of_bytes(1000));
  write_file(step_sizes_path(1), "1 2 3 4");
  ASSERT_TRUE(save_store(Store{}).ok());
  load_store(&report);
  EXPECT_TRUE(fs::exists(cached_catalog_path(1)));
  EXPECT_TRUE(fs::exists(step_sizes_path(1)));
}

}  // namespace
}  // namespace kerno

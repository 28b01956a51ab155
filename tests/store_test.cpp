#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "catalog/sections.hpp"
#include "model/json_form.hpp"
#include "platform/files.hpp"
#include "store/files.hpp"
#include "store/library.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno {
namespace {
namespace fs = std::filesystem;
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
  EXPECT_EQ(cached_catalog_path(7), dir.path() / "cache" / "playlist-7.json");
  EXPECT_EQ(load_cached_catalog(7), std::nullopt);
  delete_cached_catalog(7);  // nothing there: nothing happens

  Catalog catalog;
  catalog.fetched_at = 123;
  catalog.live = build_section({make_item({.key = "live:1", .kind = ItemKind::Live, .name = "ÄRZTE TV", .group = "DE"})}, {});
  save_cached_catalog(7, catalog);
  EXPECT_EQ(mode_of(dir.path() / "cache"), 0700u);
  std::string text = read_file(cached_catalog_path(7));
  EXPECT_EQ(text, catalog_to_json(catalog));

  auto loaded = load_cached_catalog(7);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->fetched_at, 123);
  EXPECT_EQ(loaded->live.items.at(0).search_name(), "ärzte tv");

  write_file(cached_catalog_path(8), text + "x");
  EXPECT_EQ(load_cached_catalog(8), std::nullopt);

  delete_cached_catalog(7);
  EXPECT_FALSE(fs::exists(cached_catalog_path(7)));
  save_cached_catalog(7, catalog);
  clear_cache();
  EXPECT_FALSE(fs::exists(dir.path() / "cache"));
  EXPECT_EQ(load_cached_catalog(7), std::nullopt);
}

}  // namespace
}  // namespace kerno

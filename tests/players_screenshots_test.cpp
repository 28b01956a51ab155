// Screenshot names and the Pictures folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/user_folders.hpp"
#include "players/screenshots.hpp"
#include "support/player_test_support.hpp"

namespace kerno {
namespace {

namespace fs = std::filesystem;

// Characters are replaced per code point, not per byte: the three-byte "★" and the invalid byte
// 0xff each become one underscore, while letters and digits of any script, spaces and "-" stay.
TEST(Screenshots, SafeNames) {
  EXPECT_EQ(sanitize_file_name("News 24 - HD"), "News 24 - HD");
  // Each "." and "/" becomes "_", so "../../" turns into six underscores and no separator
  // survives.
  EXPECT_EQ(sanitize_file_name("../../etc/passwd"), "______etc_passwd");
  EXPECT_EQ(sanitize_file_name("a\\b\tc\x01"), "a_b_c_");
  EXPECT_EQ(sanitize_file_name("★✓!"), "___");
  EXPECT_EQ(sanitize_file_name("Первый канал"), "Первый канал");
  EXPECT_EQ(sanitize_file_name("قناة ١"), "قناة ١");
  EXPECT_EQ(sanitize_file_name("bad\xff"), "bad_");
  // Vowel signs and the virama are marks: the Devanagari word stays whole.
  EXPECT_EQ(sanitize_file_name("IN: रास्ता Sport"), "IN_ रास्ता Sport");
  EXPECT_EQ(sanitize_file_name("Ⅻ ½"), "Ⅻ ½");  // numbers that are not digits
}

TEST(Screenshots, FreeNames) {
  testing::TempFolder folder;
  const std::string stamp = "2026-01-02 03-04-05";
  // An empty title still leaves the space before the stamp.
  EXPECT_EQ(free_screenshot_path(folder.path(), "", stamp).filename(), " " + stamp + ".png");
  // The title is trimmed before it is cleaned, so the outer spaces vanish while the inner "../"
  // becomes "___".
  const fs::path first = free_screenshot_path(folder.path(), "  ../News  ", stamp);
  EXPECT_EQ(first, folder.path() / ("___News " + stamp + ".png"));
  std::ofstream(first) << "x";
  // Titles that clean to the same name collide, and with the first file on disk the counter starts
  // at (2).
  const fs::path second = free_screenshot_path(folder.path(), "../News", stamp);
  EXPECT_EQ(second.filename(), "___News " + stamp + " (2).png");
  std::ofstream(second) << "x";
  EXPECT_EQ(free_screenshot_path(folder.path(), "../News", stamp).filename(), "___News " + stamp + " (3).png");

  // A very long title in another script is cut between characters, short enough for a file name.
  std::string long_title;
  for (int i = 0; i < 200; ++i) long_title += "Ж";
  const std::string name = free_screenshot_path(folder.path(), long_title, stamp).filename().string();
  // 200 "Ж" take 400 bytes, so the title must be shortened to keep the name under 255 bytes.
  EXPECT_LT(name.size(), 255u);
  EXPECT_EQ(name.substr(0, 4), "ЖЖ");
  // A 0xd0 byte followed by the space before the stamp would be the first half of a split two-byte
  // "Ж".
  EXPECT_EQ(name.find('\xd0' + std::string(" ")), std::string::npos);
}

// Points HOME at a temporary folder and XDG_CONFIG_HOME at its conf subfolder while the object
// lives, so the lookups read only what the test writes.
struct Environment {
  testing::TempFolder home;
  std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  Environment() {
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home.path() / "conf").c_str(), 1);
  }
  ~Environment() {
    ::setenv("HOME", old_home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
  }
  // Each call overwrites user-dirs.dirs in the config folder.
  void write_dirs(const std::string& text) {
    fs::create_directories(home.path() / "conf");
    std::ofstream(home.path() / "conf" / "user-dirs.dirs") << text;
  }
};

TEST(Screenshots, PicturesFolder) {
  Environment env;
  const fs::path home = env.home.path();
  EXPECT_EQ(platform::pictures_folder(), home / "Pictures");  // no user-dirs file

  env.write_dirs("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                 "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(platform::pictures_folder(), home / "Bilder");
  // The program's own subfolder is created under the pictures folder with owner-only permissions,
  // 0700.
  const fs::path folder = screenshot_folder();
  EXPECT_EQ(folder, home / "Bilder" / "Kerno");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  // Paths under HOME show "~" in place of the home folder, while paths elsewhere stay unchanged.
  EXPECT_EQ(shown_folder(folder), "~/Bilder/Kerno");

  env.write_dirs("XDG_PICTURES_DIR=\"/srv/shots\"\n");
  EXPECT_EQ(platform::pictures_folder(), fs::path("/srv/shots"));
  EXPECT_EQ(shown_folder("/srv/shots/Kerno"), "/srv/shots/Kerno");
  // A relative or unquoted entry is not a folder: the default is used.
  env.write_dirs("XDG_PICTURES_DIR=Pictures\nXDG_PICTURES_DIR=\"relative/x\"\n");
  EXPECT_EQ(platform::pictures_folder(), home / "Pictures");
  // Nothing in the file is run: "$(...)" is just text inside a folder name.
  env.write_dirs("XDG_PICTURES_DIR=\"$HOME/$(touch x)\"\n");
  EXPECT_EQ(platform::pictures_folder(), home / "$(touch x)");
}

TEST(Screenshots, PicturesEntries) {
  EXPECT_EQ(platform::pictures_entry("XDG_PICTURES_DIR=\"$HOME\"", "/h"), fs::path("/h"));
  // Backslash-escaped quotes inside the value come out as plain quotes.
  EXPECT_EQ(platform::pictures_entry("XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"", "/h"), fs::path("/h/My \"Pics\""));
  // Leading spaces and a trailing CR LF are tolerated, and ".." is resolved on the path text
  // alone, so /h/../x becomes /x.
  EXPECT_EQ(platform::pictures_entry("  XDG_PICTURES_DIR=\"$HOME/../x\"\r\n", "/h"), fs::path("/x"));
  EXPECT_EQ(platform::pictures_entry("XDG_MUSIC_DIR=\"$HOME/Music\"", "/h"), std::nullopt);
  // With an empty home, $HOME cannot be expanded, so no entry is returned.
  EXPECT_EQ(platform::pictures_entry("XDG_PICTURES_DIR=\"$HOME/P\"", ""), std::nullopt);
}

}  // namespace
}  // namespace kerno

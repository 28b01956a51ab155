#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/file_chooser.hpp"
#include "platform/desktop_opener.hpp"
#include "platform/process.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno {
namespace {

namespace fs = std::filesystem;

// Runs with the working folder set to `folder`, restoring it afterwards.
struct WorkingFolder {
  explicit WorkingFolder(const fs::path& folder) : before(fs::current_path()) { fs::current_path(folder); }
  ~WorkingFolder() { fs::current_path(before); }
  fs::path before;
};

// The driver's shader cache is off for this process alone: a program it
// starts sees the environment as it was; a setting the user made stays.
TEST(ProcessEnvironment, TheShaderCacheSettingStaysWithThisProcess) {
  auto seen_by_a_child = [] {
    const std::optional<platform::ProgramOutput> run = platform::run_and_read("/usr/bin/env", {});
    return run ? run->output : std::string("(env did not run)");
  };
  ::unsetenv("MESA_SHADER_CACHE_DISABLE");
  platform::leave_shader_disk_cache_off_before_threads();
  ASSERT_NE(std::getenv("MESA_SHADER_CACHE_DISABLE"), nullptr);
  EXPECT_EQ(std::string(std::getenv("MESA_SHADER_CACHE_DISABLE")), "true");
  const std::string child = seen_by_a_child();
  EXPECT_NE(child.find("PATH="), std::string::npos) << child;
  EXPECT_EQ(child.find("MESA_SHADER_CACHE_DISABLE"), std::string::npos) << child;

  // The user's own setting: left as it is, for this process and its children.
  ::setenv("MESA_SHADER_CACHE_DISABLE", "false", 1);
  platform::leave_shader_disk_cache_off_before_threads();
  EXPECT_EQ(std::string(std::getenv("MESA_SHADER_CACHE_DISABLE")), "false");
  EXPECT_NE(seen_by_a_child().find("MESA_SHADER_CACHE_DISABLE=false"), std::string::npos);
  ::unsetenv("MESA_SHADER_CACHE_DISABLE");
}

TEST(OpenFolder, TheFolderIsMadeAbsoluteCreatedAndNeverAnOption) {
  testing::TempDataDir dir;
  WorkingFolder here(dir.path());

  auto prepared = platform::prepare_folder_to_open("-rf");
  ASSERT_TRUE(prepared);
  EXPECT_TRUE(prepared->is_absolute());
  EXPECT_TRUE(fs::is_directory(dir.path() / "-rf"));
  const auto command = platform::open_folder_command(*prepared);
  ASSERT_EQ(command.size(), 2u);
  EXPECT_EQ(command[0], "xdg-open");
  EXPECT_EQ(command[1].front(), '/');
  EXPECT_EQ(fs::path(command[1]), dir.path() / "-rf");

  auto nested = platform::prepare_folder_to_open(dir.path() / "a" / "b");
  ASSERT_TRUE(nested);
  EXPECT_TRUE(fs::is_directory(dir.path() / "a" / "b"));
}

TEST(OpenFolder, WhatIsNoFolderIsSkipped) {
  testing::TempDataDir dir;
  const fs::path file = dir.path() / "library.json";
  std::ofstream(file) << "{}";
  EXPECT_FALSE(platform::prepare_folder_to_open(file));
  EXPECT_FALSE(platform::prepare_folder_to_open(file / "below"));
  EXPECT_FALSE(platform::prepare_folder_to_open(""));
  EXPECT_FALSE(platform::open_folder(file).ok());
}

TEST(OpenLink, OnlyWebPagesAndMailAddressesReachTheDesktopHandler) {
  const std::pair<const char*, bool> cases[] = {
      {"https://kerno.example/download", true}, {"http://kerno.example", true},
      {"mailto:support@kerno.example", true},   {"--help", false},
      {"/etc/passwd", false},                   {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},           {"", false},
  };
  for (const auto& [address, openable] : cases) EXPECT_EQ(platform::is_openable_link(address), openable) << address;
  EXPECT_FALSE(platform::open_link("--help").ok());
}

TEST(FileChooser, AProgramIsChosenFromUsrBinWithoutAFilter) {
  platform::FileChoice choice;
  choice.title = "Choose a video player";
  choice.program = true;
  EXPECT_EQ(platform::zenity_command(choice),
            (std::vector<std::string>{"zenity", "--file-selection", "--title=Choose a video player",
                                      "--filename=/usr/bin/"}));
  EXPECT_EQ(platform::kdialog_command(choice),
            (std::vector<std::string>{"kdialog", "--title", "Choose a video player", "--getopenfilename",
                                      "/usr/bin"}));
}

TEST(FileChooser, OnlyAnAbsoluteFirstLineIsAChoice) {
  EXPECT_EQ(platform::chosen_path("/usr/bin/vlc\n"), fs::path("/usr/bin/vlc"));
  EXPECT_EQ(platform::chosen_path("/opt/My Player/run\nnoise"), fs::path("/opt/My Player/run"));
  EXPECT_FALSE(platform::chosen_path(""));
  EXPECT_FALSE(platform::chosen_path("\n"));
  EXPECT_FALSE(platform::chosen_path("relative/player\n"));
  EXPECT_FALSE(platform::chosen_path("-option\n"));
}

}  // namespace
}  // namespace kerno

// The native file chooser: its command lines, and a stand-in chooser on PATH.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/file_chooser.hpp"
#include "support/player_test_support.hpp"

namespace kerno {
namespace {

namespace fs = std::filesystem;
using platform::FileChoice;

FileChoice subtitles() {
  FileChoice choice;
  choice.title = "Choose a subtitle file";
  choice.filter_name = "Subtitles";
  choice.extensions = {"srt", "vtt"};
  return choice;
}

TEST(FileChooser, CommandLines) {
  FileChoice choice = subtitles();
  EXPECT_EQ(platform::zenity_command(choice),
            (std::vector<std::string>{"zenity", "--file-selection", "--title=Choose a subtitle file",
                                      "--file-filter=Subtitles | *.srt *.SRT *.vtt *.VTT",
                                      "--file-filter=All files | *"}));
  EXPECT_EQ(platform::kdialog_command(choice),
            (std::vector<std::string>{"kdialog", "--title", "Choose a subtitle file", "--getopenfilename", ".",
                                      "Subtitles (*.srt *.SRT *.vtt *.VTT)"}));
  choice.start_folder = "/home/me/Films";
  EXPECT_EQ(platform::zenity_command(choice)[3], "--filename=/home/me/Films/");

  FileChoice program;
  program.title = "Choose a player";
  program.program = true;
  EXPECT_EQ(platform::zenity_command(program),
            (std::vector<std::string>{"zenity", "--file-selection", "--title=Choose a player", "--filename=/usr/bin/"}));
  EXPECT_EQ(platform::kdialog_command(program)[4], "/usr/bin");
}

TEST(FileChooser, ChosenPath) {
  EXPECT_EQ(platform::chosen_path("/a/b c.srt\n"), fs::path("/a/b c.srt"));
  EXPECT_EQ(platform::chosen_path(""), std::nullopt);
  EXPECT_EQ(platform::chosen_path("relative.srt\n"), std::nullopt);
}

struct PathOverride {
  std::string old = std::getenv("PATH") ? std::getenv("PATH") : "";
  explicit PathOverride(const fs::path& folder) { ::setenv("PATH", folder.c_str(), 1); }
  ~PathOverride() { ::setenv("PATH", old.c_str(), 1); }
};

TEST(FileChooser, RunsTheInstalledChooser) {
  testing::TempFolder bin;
  const fs::path log = bin.path() / "arguments";
  testing::write_script(bin.path() / "zenity",
                        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log.string() +
                            "'\nprintf '/films/My film.srt\\n'\n");
  {
    PathOverride path(bin.path());
    EXPECT_EQ(platform::choose_file(subtitles()), fs::path("/films/My film.srt"));
  }
  std::ifstream in(log);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "--file-selection");

  // Cancelled in zenity: kdialog is not asked.
  testing::write_script(bin.path() / "zenity", "#!/bin/sh\nexit 1\n");
  testing::write_script(bin.path() / "kdialog", "#!/bin/sh\nprintf '/other.srt\\n'\n");
  {
    PathOverride path(bin.path());
    EXPECT_EQ(platform::choose_file(subtitles()), std::nullopt);
  }
  // Without zenity, kdialog answers; with neither, nothing is chosen.
  fs::remove(bin.path() / "zenity");
  {
    PathOverride path(bin.path());
    EXPECT_EQ(platform::choose_file(subtitles()), fs::path("/other.srt"));
  }
  fs::remove(bin.path() / "kdialog");
  {
    PathOverride path(bin.path());
    EXPECT_EQ(platform::choose_file(subtitles()), std::nullopt);
  }
}

}  // namespace
}  // namespace kerno

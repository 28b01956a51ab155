#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/file_chooser.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno {
namespace {

namespace fs = std::filesystem;
using platform::ChooserOutcome;

const platform::FileFilter kPlaylists{"Playlists", {"m3u", "m3u8", "txt"}};

// A folder that is the whole PATH while the test runs, with stand-in choosers.
struct StubPath {
  testing::TempDataDir dir;
  std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  StubPath() { ::setenv("PATH", dir.path().c_str(), 1); }
  ~StubPath() { ::setenv("PATH", saved.c_str(), 1); }
  // A chooser that records its arguments one per line, prints `output` and exits with `code`.
  void add(const std::string& name, const std::string& output, int code) const {
    const fs::path program = dir.path() / name;
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                           << (dir.path() / (name + ".args")).string() << "'\nprintf '%s' '" << output
                           << "'\nexit " << code << "\n";
    fs::permissions(program, fs::perms::owner_all);
  }
  std::string arguments(const std::string& name) const {
    std::ifstream in(dir.path() / (name + ".args"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST(FileChooser, FiltersAcceptUpperCaseExtensions) {
  const auto zenity = platform::zenity_arguments("Choose a playlist file", kPlaylists);
  EXPECT_EQ(zenity[2], "--file-filter=Playlists | *.m3u *.M3U *.m3u8 *.M3U8 *.txt *.TXT");
  const auto kdialog = platform::kdialog_arguments("Choose a playlist file", kPlaylists);
  EXPECT_EQ(kdialog.back(), "*.m3u *.M3U *.m3u8 *.M3U8 *.txt *.TXT|Playlists");
}

TEST(FileChooser, AnswersOfTheChoosers) {
  StubPath path;
  EXPECT_EQ(platform::choose_file("Choose a playlist file", kPlaylists).outcome, ChooserOutcome::Unavailable);

  // A path with spaces and quotes comes back whole; the title reaches the chooser as one argument.
  path.add("zenity", "/tmp/my \"tv\" list.m3u\n", 0);
  platform::FileChoice choice = platform::choose_file("Choose a playlist file", kPlaylists);
  EXPECT_EQ(choice.outcome, ChooserOutcome::Chosen);
  EXPECT_EQ(choice.path, fs::path("/tmp/my \"tv\" list.m3u"));
  EXPECT_NE(path.arguments("zenity").find("--title=Choose a playlist file\n"), std::string::npos);

  path.add("zenity", "", 1);
  EXPECT_EQ(platform::choose_file("Choose a playlist file", kPlaylists).outcome, ChooserOutcome::Cancelled);

  // A zenity that cannot show itself hands over to kdialog.
  path.add("zenity", "", 5);
  path.add("kdialog", "/home/a/b.M3U\n", 0);
  choice = platform::choose_file("Choose a playlist file", kPlaylists);
  EXPECT_EQ(choice.outcome, ChooserOutcome::Chosen);
  EXPECT_EQ(choice.path, fs::path("/home/a/b.M3U"));
}

TEST(FileChooser, RunsOffTheCallingThread) {
  StubPath path;
  path.add("zenity", "/tmp/a.m3u", 0);
  std::atomic<bool> done{false};
  auto pending = platform::start_file_choice("Choose a playlist file", kPlaylists, [&done] { done = true; });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(done);
  auto answer = pending->take();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->path, fs::path("/tmp/a.m3u"));
  EXPECT_FALSE(pending->take());
}

}  // namespace
}  // namespace kerno

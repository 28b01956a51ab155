#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "players/external_players.hpp"
#include "players/playback.hpp"
#include "support/player_test_support.hpp"
#include "support/scoped_environment.hpp"

namespace kerno {
namespace {
namespace fs = std::filesystem;
using testing::TempFolder;
using testing::write_script;

// A program that writes its arguments, one a line, next to itself.
void write_recording_program(const fs::path& path) {
  write_script(path, "printf '%s\\n' \"$@\" > \"$0.args.tmp\" && /bin/mv \"$0.args.tmp\" \"$0.args\"\n");
}

// The arguments the recording program at `path` was started with; waits for
// the started program to write them.
std::vector<std::string> recorded_arguments(const fs::path& path) {
  fs::path record = path.string() + ".args";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(record);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

using testing::ScopedEnvironment;

TEST(PlayersDetection, PathComesFirstThenTheUsualPlaces) {
  TempFolder folder;
  const fs::path path_dir = folder.path() / "path", snap = folder.path() / "snap", local = folder.path() / "local";
  write_recording_program(path_dir / "vlc");
  write_recording_program(snap / "vlc");
  fs::create_directories(path_dir / "mpv");  // a folder is not a player
  write_script(snap / "mpv", "");
  fs::permissions(snap / "mpv", fs::perms::owner_read | fs::perms::owner_write);  // not executable
  write_recording_program(local / "real-mpv");
  fs::create_symlink(local / "real-mpv", local / "mpv");  // snap and flatpak install links
  ScopedEnvironment path("PATH", path_dir.string());

  PlayerCandidates candidates{.vlc = {snap / "vlc", local / "vlc"}, .mpv = {snap / "mpv", local / "mpv"}};
  EXPECT_EQ(detect_players(candidates), (DetectedPlayers{.vlc = path_dir / "vlc", .mpv = local / "mpv"}));

  ScopedEnvironment empty_path("PATH", (folder.path() / "nothing").string());
  EXPECT_EQ(detect_players(candidates), (DetectedPlayers{.vlc = snap / "vlc", .mpv = local / "mpv"}));
  EXPECT_EQ(detect_players(PlayerCandidates{}), DetectedPlayers{});
}

TEST(PlayersDetection, CandidatesAreSnapFlatpakThenLocalBin) {
  ScopedEnvironment home("HOME", "/home/ana");
  ScopedEnvironment data("XDG_DATA_HOME", "/home/ana/.data");
  PlayerCandidates candidates = player_candidates();
  EXPECT_EQ(candidates.vlc, (std::vector<fs::path>{"/snap/bin/vlc", "/var/lib/flatpak/exports/bin/org.videolan.VLC",
                                                   "/home/ana/.data/flatpak/exports/bin/org.videolan.VLC",
                                                   "/home/ana/.local/bin/vlc"}));
  EXPECT_EQ(candidates.mpv, (std::vector<fs::path>{"/snap/bin/mpv", "/var/lib/flatpak/exports/bin/io.mpv.Mpv",
                                                   "/home/ana/.data/flatpak/exports/bin/io.mpv.Mpv",
                                                   "/home/ana/.local/bin/mpv"}));
}

class PlayersLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"vlc", "mpv", "xdg-open", "My Player.sh"}) write_recording_program(bin() / name);
  }
  fs::path bin() const { return folder_.path() / "bin"; }

  TempFolder folder_;
  ScopedEnvironment path_{"PATH", (folder_.path() / "bin").string() + ":/usr/bin:/bin"};
};

TEST_F(PlayersLaunch, StartsTheChosenPlayerWithOneArgumentPerWord) {
  const std::string url = "http://127.0.0.1:8080/live/u/p/1.ts";
  const std::string title = "Sky \"News\" HD  ";
  const DetectedPlayers both{.vlc = bin() / "vlc", .mpv = bin() / "mpv"};
  const DetectedPlayers mpv_only{.vlc = std::nullopt, .mpv = bin() / "mpv"};
  const std::vector<std::string> vlc_args = {url, "--meta-title=" + title, "--one-instance", "--no-playlist-enqueue"};
  const std::vector<std::string> mpv_args = {"--force-media-title=" + title, "--", url};
  struct Case {
    const char* name;
    PlayerChoice choice;
    std::string custom;
    DetectedPlayers players;
    std::string expected_name;
    std::string program;
    std::vector<std::string> arguments;
    std::string_view user_agent;  // the one the look before the hand-over sends, as the program does
  };
  const std::vector<Case> cases = {
      {"auto prefers VLC", PlayerChoice::Auto, "", both, "VLC", "vlc", vlc_args, "VLC/3.0.21 LibVLC/3.0.21"},
      {"auto then mpv", PlayerChoice::Auto, "", mpv_only, "mpv", "mpv", mpv_args, "libmpv"},
      {"auto then the opener", PlayerChoice::Auto, "", {}, "your default app", "xdg-open", {url}, kNeutralUserAgent},
      {"builtin is never a target here", PlayerChoice::Builtin, "", mpv_only, "mpv", "mpv", mpv_args, "libmpv"},
      {"vlc", PlayerChoice::Vlc, "", both, "VLC", "vlc", vlc_args, "VLC/3.0.21 LibVLC/3.0.21"},
      {"mpv", PlayerChoice::Mpv, "", both, "mpv", "mpv", mpv_args, "libmpv"},
      {"custom, trimmed", PlayerChoice::Custom, "  " + (bin() / "My Player.sh").string() + "\t", {}, "My Player",
       "My Player.sh", {url}, kNeutralUserAgent},
      {"system", PlayerChoice::System, "", both, "your default app", "xdg-open", {url}, kNeutralUserAgent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(bin() / (c.program + ".args"));
    Result<std::string> started = launch_external(c.choice, c.custom, c.players, url, title);
    ASSERT_TRUE(started.ok()) << started.error();
    EXPECT_EQ(*started, c.expected_name);
    EXPECT_EQ(recorded_arguments(bin() / c.program), c.arguments);
    // The program a look picks before the start is the one started, and a refusal names it as its notice would.
    const ExternalProgram program = external_program(c.choice, c.players);
    EXPECT_EQ(external_program_name(program, c.custom), c.expected_name);
    EXPECT_EQ(external_user_agent(program), c.user_agent);
  }
}

TEST_F(PlayersLaunch, RefusalsAndFailuresGiveTheirSentences) {
  const fs::path broken = folder_.path() / "broken";
  write_script(broken, "");
  fs::permissions(broken, fs::perms::owner_read | fs::perms::owner_write);  // cannot be run, even by root
  const DetectedPlayers both{.vlc = bin() / "vlc", .mpv = bin() / "mpv"};
  const DetectedPlayers unrunnable{.vlc = broken, .mpv = broken};
  const std::string url = "http://127.0.0.1/1.ts";
  struct Case {
    PlayerChoice choice;
    std::string custom;
    DetectedPlayers players;
    std::string url;
    std::string message;  // the sentence, or its start when a system text follows
  };
  const std::vector<Case> cases = {
      {PlayerChoice::Vlc, "", {}, url, "VLC isn't installed. Install it, or pick another player in Settings."},
      {PlayerChoice::Mpv, "", {}, url, "mpv isn't installed. Install it, or pick another player in Settings."},
      {PlayerChoice::Custom, "   ", both, url, "The custom player in Settings wasn't found. Choose the program again."},
      {PlayerChoice::Custom, bin().string(), both, url,
       "The custom player in Settings wasn't found. Choose the program again."},
      {PlayerChoice::Vlc, "", unrunnable, url, "VLC couldn't be started: "},
      {PlayerChoice::Mpv, "", unrunnable, url, "mpv couldn't be started: "},
      {PlayerChoice::Custom, broken.string(), both, url, "Couldn't start the custom player: "},
      // An address must never turn into an option of the player.
      {PlayerChoice::Vlc, "", both, "--extraintf=lua", "This stream's address can't be handed to another player."},
      {PlayerChoice::Mpv, "", both, "-v", "This stream's address can't be handed to another player."},
      {PlayerChoice::Custom, (bin() / "My Player.sh").string(), both, "-x",
       "This stream's address can't be handed to another player."},
      // The system's opener gets network streams only.
      {PlayerChoice::System, "", both, "/home/ana/clip.ts", "Only network streams can be opened in your default app."},
      {PlayerChoice::System, "", both, "file:///etc/passwd", "Only network streams can be opened in your default app."},
      {PlayerChoice::Auto, "", {}, "javascript://x", "Only network streams can be opened in your default app."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " " + c.custom);
    Result<std::string> started = launch_external(c.choice, c.custom, c.players, c.url, "Title");
    ASSERT_FALSE(started.ok()) << *started;
    EXPECT_TRUE(started.error().starts_with(c.message)) << started.error();
    if (c.message.ends_with(": ")) {
      EXPECT_GT(started.error().size(), c.message.size()) << "no system text";
    }
  }
}

TEST_F(PlayersLaunch, WithoutAnyOpenerTheSentenceNamesWhatIsMissing) {
  ScopedEnvironment no_opener("PATH", (folder_.path() / "nothing").string());
  const std::string url = "http://127.0.0.1/1.ts";
  Result<std::string> automatic = launch_external(PlayerChoice::Auto, "", {}, url, "Title");
  ASSERT_FALSE(automatic.ok());
  EXPECT_EQ(automatic.error(),
            "No other player was found: VLC and mpv aren't installed, and this computer has no program that opens "
            "streams in your default app (xdg-open). Install VLC or mpv.");
  Result<std::string> system = launch_external(PlayerChoice::System, "", {}, url, "Title");
  ASSERT_FALSE(system.ok());
  EXPECT_EQ(system.error(),
            "This computer has no program that opens streams in your default app (xdg-open wasn't found). Install "
            "it, or pick another player in Settings.");
  // A player that is there still gets the stream.
  EXPECT_EQ(launch_external(PlayerChoice::Auto, "", {.vlc = bin() / "vlc", .mpv = {}}, url, "Title").value(), "VLC");
}

TEST(PlayersNames, NetworkAddressesAndDisplayNames) {
  for (const char* url : {"http://a/b", "HTTPS://a/b", "rtsp://a", "rtmp://a", "rtp://a", "udp://@239.0.0.1:1234",
                          "mms://a"}) {
    EXPECT_TRUE(is_network_stream_address(url)) << url;
  }
  for (const char* url : {"file:///a", "/a/b.ts", "C:\\a.ts", "ftp://a", "http:/a", "", "smb://a"}) {
    EXPECT_FALSE(is_network_stream_address(url)) << url;
  }
  EXPECT_EQ(program_display_name("/opt/Players/My Player.exe", "your player"), "My Player");
  EXPECT_EQ(program_display_name("/opt/.player", "your player"), ".player");
  EXPECT_EQ(program_display_name("/opt/player.tar.gz", "your player"), "player.tar");
  EXPECT_EQ(program_display_name("/", "your player"), "your player");
}

}  // namespace
}  // namespace kerno

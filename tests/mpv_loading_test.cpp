#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

#include "mpv/mpv.hpp"
#include "support/player_test_support.hpp"

namespace kerno {
namespace {
namespace fs = std::filesystem;
using testing::library_is_loaded;
using testing::place_stub_library;
using testing::TempFolder;

constexpr const char* kAbsentSystemLibrary = "libkerno-absent-player.so.9";

std::vector<std::string> journal_lines(const fs::path& library, std::string_view prefix) {
  std::istringstream journal(testing::loaded_library_function<const char* (*)()>(library, "stub_journal")());
  std::vector<std::string> lines;
  for (std::string line; std::getline(journal, line);) {
    if (line.starts_with(prefix)) lines.push_back(line);
  }
  return lines;
}

Result<Mpv> start(const TempFolder& folder, const MpvInit& init = {}) {
  LibmpvSearch search = libmpv_search(folder.path() / "program", folder.path() / "data");
  search.system_name = kAbsentSystemLibrary;
  Result<MpvCore> core = Mpv::start_core(search, init);
  if (!core.ok()) return fail(core.error());
  return Mpv::attach(std::move(core).value(), MpvHost{});
}

TEST(MpvLoading, SearchesProgramFolderThenDataFolderThenSystem) {
  LibmpvSearch search = libmpv_search(fs::path("/opt/kerno"), fs::path("/home/ana/.local/share/Kerno"));
  EXPECT_EQ(search.files, (std::vector<fs::path>{"/opt/kerno/libmpv.so.2", "/opt/kerno/libmpv.so",
                                                 "/home/ana/.local/share/Kerno/libmpv.so.2"}));
  EXPECT_EQ(search.system_name, "libmpv.so.2");

  LibmpvSearch without_program = libmpv_search(std::nullopt, fs::path("/data"));
  EXPECT_EQ(without_program.files, (std::vector<fs::path>{"/data/libmpv.so.2"}));
}

TEST(MpvLoading, LoadsTheFirstTrustedCandidate) {
  struct Case {
    const char* name;
    std::vector<std::string> stubs;      // relative paths holding a stand-in
    std::vector<std::string> folders;    // relative paths that are folders
    std::vector<std::string> writable;   // stand-ins others may write
    std::string expected;                // the one that must be loaded
    bool foreign_owner = false;          // the first stand-in belongs to someone else
  };
  const std::vector<Case> cases = {
      {"program folder first", {"program/libmpv.so.2", "program/libmpv.so", "data/libmpv.so.2"}, {}, {},
       "program/libmpv.so.2"},
      {"unversioned name next", {"program/libmpv.so", "data/libmpv.so.2"}, {}, {}, "program/libmpv.so"},
      {"a folder is passed over", {"program/libmpv.so", "data/libmpv.so.2"}, {"program/libmpv.so.2"}, {},
       "program/libmpv.so"},
      {"data folder last", {"data/libmpv.so.2"}, {}, {}, "data/libmpv.so.2"},
      {"a file others may write is refused", {"program/libmpv.so.2", "data/libmpv.so.2"}, {},
       {"program/libmpv.so.2"}, "data/libmpv.so.2"},
      {"a file of another user is refused", {"program/libmpv.so.2", "data/libmpv.so.2"}, {}, {}, "data/libmpv.so.2",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    for (const auto& stub : c.stubs) place_stub_library(KERNO_STUB_MPV_RECORDING, folder.path() / stub);
    for (const auto& name : c.folders) fs::create_directories(folder.path() / name);
    for (const auto& name : c.writable) {
      fs::permissions(folder.path() / name, fs::perms::group_write | fs::perms::others_write, fs::perm_options::add);
    }

    if (c.foreign_owner) {
      // Only root can give a file away; elsewhere the case cannot be set up.
      if (::geteuid() != 0) continue;
      ASSERT_EQ(::chown((folder.path() / c.stubs.front()).c_str(), 65534, 65534), 0);
    }

    Result<Mpv> player = start(folder);
    ASSERT_TRUE(player.ok()) << player.error();
    for (const auto& stub : c.stubs) {
      EXPECT_EQ(library_is_loaded(folder.path() / stub), stub == c.expected) << stub;
    }
  }
}

TEST(MpvLoading, StartFailuresGiveTheirSentences) {
  struct Case {
    const char* stub;  // empty: no library anywhere
    std::string message;
    bool stays_loaded;  // a created core keeps its library for the process
  };
  const std::vector<Case> cases = {
      {"", "libmpv.so.2 wasn't found next to the app.", false},
      {KERNO_STUB_MPV_WITHOUT_RENDER_UPDATE, "libmpv.so.2 is incomplete (mpv_render_context_update: ", false},
      {KERNO_STUB_MPV_NULL_CREATE, "The built-in player couldn't start.", false},
      {KERNO_STUB_MPV_FAILING_INITIALIZE, "The built-in player couldn't start.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stub);
    TempFolder folder;
    fs::path library = folder.path() / "program" / "libmpv.so.2";
    if (*c.stub != '\0') place_stub_library(c.stub, library);

    Result<Mpv> player = start(folder);
    ASSERT_FALSE(player.ok());
    EXPECT_TRUE(player.error().starts_with(c.message)) << player.error();
    EXPECT_EQ(library_is_loaded(library), c.stays_loaded);
    if (c.stays_loaded) {
      EXPECT_EQ(journal_lines(library, "terminate_destroy").size(), 1u);
    }
  }
}

TEST(MpvLoading, SetsEveryStartOptionInOrderBeforeInitializing) {
  TempFolder folder;
  fs::path library = folder.path() / "data" / "libmpv.so.2";
  place_stub_library(KERNO_STUB_MPV_RECORDING, library);

  Result<Mpv> player = start(folder, MpvInit{.volume = 87.0, .sub_scale = 1.25});
  ASSERT_TRUE(player.ok()) << player.error();
  const std::vector<std::string> expected = {
      "option vo=libmpv",
      "option hwdec=auto-safe",
      "option idle=yes",
      "option keep-open=no",
      "option terminal=no",
      "option msg-level=all=no",
      "option input-default-bindings=no",
      "option input-vo-keyboard=no",
      "option osc=no",
      "option ytdl=no",
      "option load-unsafe-playlists=no",
      "option audio-client-name=Kerno",
      "option user-agent=VLC/3.0.21 LibVLC/3.0.21",
      "option network-timeout=20",
      "option cache=yes",
      "option demuxer-max-bytes=96MiB",
      "option stream-lavf-o=reconnect=0",
      "option volume=87",
      "option volume-max=150",
      "option sub-scale=1.25",
      "option sub-auto=fuzzy",
      "option sub-font-size=46",
      "option sub-border-size=2.5",
      "option sub-shadow-offset=1",
      "option screenshot-format=png",
  };
  EXPECT_EQ(journal_lines(library, "option "), expected);
  // Created, configured, started, a look at the sound output, then the wakeup
  // callback; no render context without the window's OpenGL.
  std::vector<std::string> steps;
  for (const auto& line : journal_lines(library, "")) {
    if (!line.starts_with("option ")) steps.push_back(line);
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"create", "initialize",
                                              "command [loadfile] [av://lavfi:anullsrc=d=0.05] [replace]",
                                              "wakeup callback"}));
}

TEST(MpvLoading, WithoutASoundOutputTheCoreUsesTheNullOutput) {
  for (const char* stub : {KERNO_STUB_MPV_RECORDING, KERNO_STUB_MPV_WITHOUT_SOUND_OUTPUT}) {
    SCOPED_TRACE(stub);
    TempFolder folder;
    fs::path library = folder.path() / "data" / "libmpv.so.2";
    place_stub_library(stub, library);
    Result<Mpv> player = start(folder);
    ASSERT_TRUE(player.ok()) << player.error();
    const bool silent = stub == std::string_view(KERNO_STUB_MPV_WITHOUT_SOUND_OUTPUT);
    EXPECT_EQ(journal_lines(library, "property ao="), silent ? std::vector<std::string>{"property ao=null"}
                                                              : std::vector<std::string>{});
  }
}

TEST(MpvLoading, NumbersAreWrittenAsLibmpvExpects) {
  struct Case {
    double value;
    std::string whole, two_decimals, command;
  };
  const std::vector<Case> cases = {
      {87.0, "87", "87.00", "87"},   {72.5, "72", "72.50", "72.5"}, {73.5, "74", "73.50", "73.5"},
      {1.0, "1", "1.00", "1"},       {1.25, "1", "1.25", "1.25"},   {-10.0, "-10", "-10.00", "-10"},
      {12.5, "12", "12.50", "12.5"}, {1e20, "100000000000000000000", "100000000000000000000.00",
                                      "100000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(format_whole(c.value), c.whole);
    EXPECT_EQ(format_two_decimals(c.value), c.two_decimals);
    EXPECT_EQ(format_command_number(c.value), c.command);
  }
}

}  // namespace
}  // namespace kerno

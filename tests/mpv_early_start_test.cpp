/*
 * Checks that a libmpv core started early, before the window exists, is handed to the first player
 * only once and finished there with the window's part. It also checks that this handover behaves
 * like a direct start: the same error text on failure, a fresh start when the values differ, and
 * no start at all without values. Each test places a recording stub in a temporary program folder
 * and counts calls in its journal, read through the stub's exported hook.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>

#include "mpv/mpv_early_start.hpp"
#include "support/player_test_support.hpp"

namespace kerno {
namespace {
namespace fs = std::filesystem;
using testing::place_stub_library;
using testing::TempFolder;

// Reads the whole journal, covering every core the stub made, split into lines.
std::vector<std::string> journal(const fs::path& library) {
  std::istringstream text(testing::loaded_library_function<const char* (*)()>(library, "stub_journal")());
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

size_t count(const std::vector<std::string>& lines, std::string_view line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// The program folder of `folder`, with no system library to fall back on.
LibmpvSearch search_in(const TempFolder& folder) {
  // The search order comes from libmpv_search; only the system name is replaced, with one meant to
  // be absent.
  LibmpvSearch search = libmpv_search(folder.path() / "program", folder.path() / "data");
  search.system_name = "libkerno-absent-player.so.9";
  return search;
}

std::shared_ptr<MpvEarlyStart> early_start(const LibmpvSearch& search, std::optional<MpvInit> init) {
  // Both values are captured by copy, so the lambdas don't depend on the caller's variables.
  return MpvEarlyStart::start([init] { return init; },
                              [search](const MpvInit& values) { return Mpv::start_core(search, values); });
}

TEST(MpvEarlyStart, TheStartedCoreIsTakenOnceAndTiedToTheWindowThen) {
  TempFolder folder;
  const fs::path library = folder.path() / "program" / "libmpv.so.2";
  place_stub_library(KERNO_STUB_MPV_RECORDING, library);
  const LibmpvSearch search = search_in(folder);
  const MpvInit init{72.0, 1.5};
  std::shared_ptr<MpvEarlyStart> early = early_start(search, init);

  // start_mpv takes the early core because its values match init, so the stub records a single
  // create.
  Result<Mpv> first = start_mpv(early.get(), search, init, MpvHost{});
  ASSERT_TRUE(first.ok()) << first.error();
  std::vector<std::string> lines = journal(library);
  EXPECT_EQ(count(lines, "create"), 1u);
  EXPECT_EQ(count(lines, "option volume=72"), 1u);
  // The window's part comes after the core was initialised, as in one start.
  const auto initialized = std::find(lines.begin(), lines.end(), "initialize");
  const auto wakeup = std::find(lines.begin(), lines.end(), "wakeup callback");
  ASSERT_NE(initialized, lines.end());
  ASSERT_NE(wakeup, lines.end());
  EXPECT_LT(initialized, wakeup);

  // Taken already: a second player is a start of its own.
  EXPECT_FALSE(early->take(init).has_value());
  Result<Mpv> second = start_mpv(early.get(), search, init, MpvHost{});
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(count(journal(library), "create"), 2u);
}

TEST(MpvEarlyStart, AFailedEarlyStartGivesTheSentenceOfAStartHere) {
  struct Case {
    const char* stub;  // empty: no library anywhere
  };
  for (const Case& c : {Case{""}, Case{KERNO_STUB_MPV_NULL_CREATE}, Case{KERNO_STUB_MPV_WITHOUT_RENDER_UPDATE},
                        Case{KERNO_STUB_MPV_FAILING_INITIALIZE}}) {
    SCOPED_TRACE(c.stub);
    TempFolder folder;
    const fs::path library = folder.path() / "program" / "libmpv.so.2";
    // An empty name places no library, so neither start finds one.
    if (*c.stub != '\0') place_stub_library(c.stub, library);
    const LibmpvSearch search = search_in(folder);

    Result<Mpv> here = Mpv::create(search, MpvInit{}, MpvHost{});
    ASSERT_FALSE(here.ok());
    std::shared_ptr<MpvEarlyStart> early = early_start(search, MpvInit{});
    Result<Mpv> taken = start_mpv(early.get(), search, MpvInit{}, MpvHost{});
    ASSERT_FALSE(taken.ok());
    // Whatever stage failed, the error passed on from the early start reads the same as a direct
    // create's.
    EXPECT_EQ(taken.error(), here.error());
  }
}

TEST(MpvEarlyStart, ACoreStartedWithOtherValuesIsDestroyedAndStartedAgain) {
  TempFolder folder;
  const fs::path library = folder.path() / "program" / "libmpv.so.2";
  place_stub_library(KERNO_STUB_MPV_RECORDING, library);
  const LibmpvSearch search = search_in(folder);
  std::shared_ptr<MpvEarlyStart> early = early_start(search, MpvInit{100.0, 1.0});

  // The early value 100 and the player's 40 differ, so the early core is destroyed once and a
  // second one is created with volume 40.
  Result<Mpv> player = start_mpv(early.get(), search, MpvInit{40.0, 1.0}, MpvHost{});
  ASSERT_TRUE(player.ok()) << player.error();
  const std::vector<std::string> lines = journal(library);
  EXPECT_EQ(count(lines, "create"), 2u);
  EXPECT_EQ(count(lines, "terminate_destroy"), 1u);
  EXPECT_EQ(count(lines, "option volume=40"), 1u);
}

TEST(MpvEarlyStart, NothingIsStartedWithoutStartValues) {
  std::atomic<int> starts{0};
  std::shared_ptr<MpvEarlyStart> early = MpvEarlyStart::start(
      [] { return std::optional<MpvInit>(); },
      [&starts](const MpvInit&) -> Result<MpvCore> {
        ++starts;
        return fail("unexpected");
      });
  // With no values, the starter is never called and take finds nothing.
  EXPECT_FALSE(early->take(MpvInit{}).has_value());
  EXPECT_EQ(starts.load(), 0);
}

}  // namespace
}  // namespace kerno

/*
 * Checks how loading progress is computed and stored: steps_fraction turns a list of load steps
 * into one number, the progress_* setters change a LoadProgress that calls a wake callback after
 * each visible change, and each step's byte count is saved to and read back from a numbered sizes
 * file. The setter tests drive one LoadProgress and read it back with progress_snapshot. The file
 * tests point TALVESK_DATA_DIR at a fresh folder per test, so save_step_sizes and load_step_sizes
 * touch only that folder.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "platform/files.hpp"
#include "progress/progress.hpp"
#include "support/file_size_limit.hpp"

namespace kerno {
namespace {

constexpr uint64_t kMiB = 1048576;

// Expected 0 stands for an unknown size.
LoadStep step(StepState state, uint64_t received = 0, uint64_t expected = 0) {
  return LoadStep{.received = received, .expected = expected, .state = state};
}

struct FractionCase {
  const char* what;
  std::vector<LoadStep> steps;
  float expected;
};

// With several steps the first is worth 0.05 and the rest share 0.95, weighted by expected size
// when all are known and equally when any is 0; a lone step spans the whole range, and a running
// step stops at 0.98 until done.
TEST(ProgressFraction, Table) {
  using S = StepState;
  // In "weights by known sizes" steps 2-4 expect 100, 100 and 800, so the done last step counts
  // 800/1000 = 0.8 of the 0.95.
  const FractionCase cases[] = {
      {"no steps", {}, 0.0f},
      {"one waiting step", {step(S::Waiting)}, 0.0f},
      {"one running step of unknown size at 8 MiB", {step(S::Running, 8 * kMiB)}, 0.45f},
      {"unknown size never passes 0.9", {step(S::Running, 1ull << 50)}, 0.9f},
      {"received equal to expected is capped", {step(S::Running, 500, 500)}, 0.98f},
      {"half of a known size", {step(S::Running, 250, 500)}, 0.5f},
      {"one done step", {step(S::Done)}, 1.0f},
      {"one failed step", {step(S::Failed)}, 1.0f},
      {"four waiting steps", {step(S::Waiting), step(S::Waiting), step(S::Waiting), step(S::Waiting)}, 0.0f},
      {"only the account check done", {step(S::Done), step(S::Waiting), step(S::Waiting), step(S::Waiting)}, 0.05f},
      {"all complete", {step(S::Done), step(S::Done), step(S::Failed), step(S::Done)}, 1.0f},
      {"weights by known sizes",
       {step(S::Done), step(S::Waiting, 0, 100), step(S::Waiting, 0, 100), step(S::Done, 0, 800)},
       0.05f + 0.95f * 0.8f},
      {"one unknown size makes the weights equal",
       {step(S::Done), step(S::Waiting, 0, 100), step(S::Waiting, 0, 0), step(S::Done, 0, 300)},
       0.05f + 0.95f / 3.0f},
      {"the first step's size never weighs",
       {step(S::Waiting, 0, 1000000), step(S::Done, 0, 10), step(S::Waiting, 0, 30)},
       0.95f * 0.25f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(steps_fraction(c.steps), c.expected, 1e-5f) << c.what;
  }
}

// Every state or byte change adds one wake, even on a step past the end, while expected sizes
// never wake.
TEST(ProgressFraction, SettersChangeOnlyValidStepsAndWakeAfterEveryVisibleChange) {
  std::atomic<int> wakes = 0;
  LoadProgress progress([&] { ++wakes; });
  progress_set_steps(progress, {"Subscription", "Live TV", "Movies", "Series"});
  EXPECT_EQ(wakes, 1);

  progress_set_step_str(progress, 0, StepState::Done, "Active");
  progress_set_step(progress, 1, StepState::Running, std::string("loading"));
  progress_add_bytes(progress, 1, 40);
  progress_add_bytes(progress, 1, 2);
  progress_set_expected(progress, 1, 100);
  progress_set_expected(progress, 1, 0);  // keeps 100
  EXPECT_EQ(wakes, 5);  // the expected size wakes nothing

  // A step past the end changes nothing but still asks for a frame.
  progress_set_step_str(progress, 9, StepState::Failed, "x");
  progress_add_bytes(progress, 9, 5);
  progress_set_expected(progress, 9, 5);
  EXPECT_EQ(wakes, 7);

  auto steps = progress_snapshot(progress);
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0], (LoadStep{.detail = "Active", .label = "Subscription", .state = StepState::Done}));
  EXPECT_EQ(steps[1], (LoadStep{.detail = "loading", .label = "Live TV", .received = 42, .expected = 100,
                                .state = StepState::Running}));
  EXPECT_EQ(steps[3], (LoadStep{.label = "Series"}));
  // Steps 2 and 3 expect 0, so the three later steps weigh equally, and step 1 holds 42 of 100
  // bytes, giving 0.42 / 3 of the 0.95.
  EXPECT_NEAR(progress_fraction(progress), 0.05f + 0.95f * 0.42f / 3.0f, 1e-5f);

  // Setting the steps again resets every count.
  progress_set_steps(progress, {"Playlist"});
  EXPECT_EQ(progress_snapshot(progress), std::vector<LoadStep>{LoadStep{.label = "Playlist"}});
}

// Three threads each add 3 bytes 1000 times to their own step, so any lost update would leave a
// total under 3000.
TEST(ProgressFraction, WritersOnSeveralThreadsAddUp) {
  LoadProgress progress;
  progress_set_steps(progress, {"Subscription", "Live TV", "Movies", "Series"});
  std::vector<std::thread> writers;
  for (size_t index = 1; index < 4; ++index) {
    writers.emplace_back([&progress, index] {
      for (int i = 0; i < 1000; ++i) progress_add_bytes(progress, index, 3);
    });
  }
  for (auto& writer : writers) writer.join();
  for (size_t index = 1; index < 4; ++index) EXPECT_EQ(progress_snapshot(progress)[index].received, 3000u);
}

class StepSizesFile : public ::testing::Test {
 protected:
  // The process id and test name keep runs and tests apart, and the folder is emptied first in
  // case an earlier run left files.
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("kerno-sizes-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ::setenv("TALVESK_DATA_DIR", folder_.c_str(), 1);
    progress_set_steps(progress_, {"Subscription", "Live TV", "Movies", "Series"});
  }
  void TearDown() override {
    ::unsetenv("TALVESK_DATA_DIR");
    std::filesystem::remove_all(folder_);
  }
  void write_sizes(std::string_view text) {
    std::ofstream(step_sizes_path(7), std::ios::binary) << text;
  }
  std::vector<uint64_t> expected_sizes() {
    std::vector<uint64_t> sizes;
    for (const auto& s : progress_snapshot(progress_)) sizes.push_back(s.expected);
    return sizes;
  }

  std::filesystem::path folder_;
  LoadProgress progress_;
};

TEST_F(StepSizesFile, PathIsInTheDataFolder) {
  EXPECT_EQ(step_sizes_path(42), folder_ / "sizes_42.txt");
}

// A write that fails half-way (a full disk) leaves the previous sizes whole.
TEST_F(StepSizesFile, AFailedSaveKeepsThePreviousSizes) {
  write_sizes("1 2 3 4");
  progress_add_bytes(progress_, 1, 123'456'789);
  {
    // While `full` lives the save cannot complete; afterwards the old text must be intact and no
    // other file may remain in the folder.
    testing::FileSizeLimit full(4);
    save_step_sizes(progress_, 7);
  }
  EXPECT_EQ(platform::read_whole_file(step_sizes_path(7)), "1 2 3 4");
  EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(folder_), {}),
            std::vector<std::filesystem::path>{step_sizes_path(7)});
}

TEST_F(StepSizesFile, SavedCountsAreReadBackAsExpectedSizes) {
  progress_add_bytes(progress_, 1, 5);
  progress_add_bytes(progress_, 2, 7);
  progress_add_bytes(progress_, 3, 9);
  save_step_sizes(progress_, 7);
  // The file holds each step's received count, space separated, step 0 included.
  EXPECT_EQ(platform::read_whole_file(step_sizes_path(7)), "0 5 7 9");

  LoadProgress next;
  progress_set_steps(next, {"Subscription", "Live TV", "Movies", "Series"});
  load_step_sizes(next, 7);
  std::vector<uint64_t> sizes;
  for (const auto& s : progress_snapshot(next)) sizes.push_back(s.expected);
  EXPECT_EQ(sizes, (std::vector<uint64_t>{0, 5, 7, 9}));
}

// A file is used only if exactly four numbers remain after unusable tokens are dropped: "x", "-5",
// "2x" and a value too big for 64 bits are skipped, "+1" is accepted, and newline, tab, no-break
// and ideographic spaces all separate. Three or five numbers, non-UTF-8 bytes or an empty file
// leave the sizes unchanged.
TEST_F(StepSizesFile, ReadingTable) {
  const std::vector<uint64_t> untouched{11, 12, 13, 14};
  struct Case {
    std::string text;
    std::vector<uint64_t> sizes;
  };
  const Case cases[] = {
      {"1 x 2 3 4", {1, 2, 3, 4}},
      {"1 2 3", untouched},
      {"1 -5 2 3 4", {1, 2, 3, 4}},
      {"+1\n2\t3\u00a04\u3000", {1, 2, 3, 4}},
      {"1 2 3 99999999999999999999 4", {1, 2, 3, 4}},
      {"1 2 3 4 5", untouched},
      {"1 2x 2 3 4", {1, 2, 3, 4}},
      {"1 2 0 4", {1, 2, 0, 4}},
      {"1 2 3 \xff 4", untouched},  // not UTF-8
      {"", untouched},
  };
  for (const auto& c : cases) {
    // Resetting to 11-14 before each case tells an untouched result apart from a loaded one.
    for (size_t i = 0; i < 4; ++i) progress_set_expected(progress_, i, untouched[i]);
    write_sizes(c.text);
    load_step_sizes(progress_, 7);
    EXPECT_EQ(expected_sizes(), c.sizes) << c.text;
  }
}

TEST_F(StepSizesFile, AZeroSizeMakesTheWeightsEqualAgain) {
  // The 0 for step 2 counts as unknown, so steps 1-3 weigh equally and done step 3 gives 0.05 +
  // 0.95 / 3.
  write_sizes("1 100 0 800");
  load_step_sizes(progress_, 7);
  progress_set_step_str(progress_, 0, StepState::Done, "");
  progress_set_step_str(progress_, 3, StepState::Done, "");
  EXPECT_NEAR(progress_fraction(progress_), 0.05f + 0.95f / 3.0f, 1e-5f);
}

TEST_F(StepSizesFile, MissingFileChangesNothing) {
  progress_set_expected(progress_, 2, 77);
  // No file exists for number 8, so the size set by hand stays.
  load_step_sizes(progress_, 8);
  EXPECT_EQ(expected_sizes(), (std::vector<uint64_t>{0, 0, 77, 0}));
}

}  // namespace
}  // namespace kerno

#pragma once
// Shared between the loading threads and the interface that draws the loading screen.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/files.hpp"

namespace kerno {

enum class StepState : uint8_t { Waiting = 0, Running = 1, Done = 2, Failed = 3 };

struct LoadStep {
  std::string detail;       // the status line beside the label
  std::string label;
  uint64_t received = 0;    // bytes so far
  uint64_t expected = 0;    // bytes expected; 0 when unknown
  StepState state = StepState::Waiting;

  bool operator==(const LoadStep&) const = default;
};

// One per load, shared by the App and every loading thread; change it through progress_*.
struct LoadProgress {
  LoadProgress() = default;
  // `repaint` may be called from any thread; it is never called with the lock held.
  explicit LoadProgress(std::function<void()> repaint) : repaint(std::move(repaint)) {}

  mutable std::mutex lock;
  std::vector<LoadStep> steps;  // guarded by `lock`
  const std::function<void()> repaint;
};

// Setters ignore an index past the end of the list.
void progress_set_steps(LoadProgress& progress, const std::vector<std::string_view>& labels);
void progress_set_step(LoadProgress& progress, size_t index, StepState state, std::string detail);
void progress_set_step_str(LoadProgress& progress, size_t index, StepState state, std::string_view detail);
// A count of 0 keeps the expected size already known.
void progress_set_expected(LoadProgress& progress, size_t index, uint64_t bytes);
void progress_add_bytes(LoadProgress& progress, size_t index, uint64_t bytes);

std::vector<LoadStep> progress_snapshot(const LoadProgress& progress);
float progress_fraction(const LoadProgress& progress);

float step_fraction(const LoadStep& step);
float steps_fraction(const std::vector<LoadStep>& steps);

// A playlist's last fresh load's byte counts, the expected sizes of the next. Neither reports a failure: a missing
// or unusable file changes nothing; a failed write leaves the previous file whole.
void load_step_sizes(LoadProgress& progress, uint64_t playlist_id);
void save_step_sizes(const LoadProgress& progress, uint64_t playlist_id);

// Pieces that are not numbers are skipped; none when the text is not UTF-8.
std::optional<std::vector<uint64_t>> parse_step_sizes(std::string_view text);

}  // namespace kerno

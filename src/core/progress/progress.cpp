/*
 * Tracks the steps of one load for the loading screen. Loading threads change step states and byte
 * counts under the shared mutex, and the interface reads copies or a single fraction to draw.
 * Setters that call repaint do so only after releasing the lock. Byte counts from a fresh load are
 * saved per playlist as space-separated numbers and read back before the next load as expected
 * sizes, which steps_fraction uses to weigh the steps.
 */
#include "progress/progress.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "platform/files.hpp"
#include "text/ascii.hpp"
#include "store/files.hpp"

namespace kerno {
namespace {

// An empty repaint function is skipped, as for a default-constructed LoadProgress.
void wake(const LoadProgress& progress) {
  if (progress.repaint) progress.repaint();
}

// Applies change under the lock and silently drops an index past the end. The lock is released
// before returning, so callers can wake afterwards.
template <class Change>
void change_step(LoadProgress& progress, size_t index, Change&& change) {
  std::lock_guard guard(progress.lock);
  if (index < progress.steps.size()) change(progress.steps[index]);
}

}  // namespace

void progress_set_steps(LoadProgress& progress, const std::vector<std::string_view>& labels) {
  // The new list is built outside the lock and swapped in, so the lock is held only for the swap.
  // The old steps are destroyed with fresh, after the lock is released.
  std::vector<LoadStep> fresh;
  fresh.reserve(labels.size());
  for (std::string_view label : labels) fresh.push_back(LoadStep{.label = std::string(label)});
  {
    std::lock_guard guard(progress.lock);
    progress.steps.swap(fresh);
  }
  wake(progress);
}

void progress_set_step(LoadProgress& progress, size_t index, StepState state, std::string detail) {
  change_step(progress, index, [&](LoadStep& step) {
    step.state = state;
    step.detail = std::move(detail);
  });
  wake(progress);
}

void progress_set_step_str(LoadProgress& progress, size_t index, StepState state, std::string_view detail) {
  progress_set_step(progress, index, state, std::string(detail));
}

void progress_set_expected(LoadProgress& progress, size_t index, uint64_t bytes) {
  // Zero means unknown, so it never overwrites a size already set, for example one read by
  // load_step_sizes.
  if (bytes == 0) return;
  change_step(progress, index, [&](LoadStep& step) { step.expected = bytes; });
}

void progress_add_bytes(LoadProgress& progress, size_t index, uint64_t bytes) {
  change_step(progress, index, [&](LoadStep& step) { step.received += bytes; });
  wake(progress);
}

std::vector<LoadStep> progress_snapshot(const LoadProgress& progress) {
  std::lock_guard guard(progress.lock);
  return progress.steps;
}

float step_fraction(const LoadStep& step) {
  switch (step.state) {
    case StepState::Done:
    case StepState::Failed:
      return 1.0f;
    case StepState::Waiting:
      return 0.0f;
    case StepState::Running:
      break;
  }
  auto received = static_cast<float>(step.received);
  // A running step of known size is capped at 0.98, so only Done or Failed fills its bar: 100 of
  // 100 bytes, or more than expected, still gives 0.98.
  if (step.expected > 0) return std::min(received / static_cast<float>(step.expected), 0.98f);
  // Unknown size: a slow curve that reaches 0.45 at 8 MiB and never passes 0.9.
  float mebibytes = received / 1048576.0f;
  return std::min(mebibytes / (mebibytes + 8.0f) * 0.9f, 0.9f);
}

float steps_fraction(const std::vector<LoadStep>& steps) {
  if (steps.empty()) return 0.0f;
  if (steps.size() == 1) return step_fraction(steps[0]);
  // The first step (the account check) is short; the rest share by size when all are known, else equally.
  bool sizes_known = std::all_of(steps.begin() + 1, steps.end(), [](const LoadStep& s) { return s.expected != 0; });
  float weighted = 0.0f;
  float total_weight = 0.0f;
  for (size_t i = 1; i < steps.size(); ++i) {
    float weight = sizes_known ? static_cast<float>(steps[i].expected) : 1.0f;
    weighted += weight * step_fraction(steps[i]);
    total_weight += weight;
  }
  return 0.05f * step_fraction(steps[0]) + 0.95f * weighted / std::max(total_weight, 1.0f);
}

float progress_fraction(const LoadProgress& progress) {
  std::lock_guard guard(progress.lock);
  return steps_fraction(progress.steps);
}

std::optional<std::vector<uint64_t>> parse_step_sizes(std::string_view text) {
  std::vector<uint64_t> numbers;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // ICU's U8_NEXT indexes with int32_t, so text longer than INT32_MAX is refused whole rather than
  // read in part.
  auto length = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
  if (static_cast<size_t>(length) != text.size()) return std::nullopt;
  int32_t position = 0;
  int32_t piece_start = 0;
  auto take_piece = [&](int32_t end) {
    std::string_view piece = text.substr(static_cast<size_t>(piece_start), static_cast<size_t>(end - piece_start));
    if (auto value = parse_unsigned_decimal(piece)) numbers.push_back(*value);
  };
  while (position < length) {
    int32_t start = position;
    UChar32 c;
    U8_NEXT(bytes, position, length, c);
    // U8_NEXT gives a negative code point for an ill-formed sequence, which makes the whole text
    // count as not UTF-8.
    if (c < 0) return std::nullopt;
    // Any Unicode whitespace ends a piece at the separator's first byte, and the next piece starts
    // after its last byte. Pieces the decimal parser rejects are dropped, so "12 x 34" gives 12
    // and 34.
    if (u_isUWhiteSpace(c)) {
      take_piece(start);
      piece_start = position;
    }
  }
  // The last piece has no separator after it.
  take_piece(length);
  return numbers;
}

void load_step_sizes(LoadProgress& progress, uint64_t playlist_id) {
  auto text = platform::read_whole_file(step_sizes_path(playlist_id));
  if (!text) return;
  auto sizes = parse_step_sizes(*text);
  if (!sizes) return;
  std::lock_guard guard(progress.lock);
  // Sizes saved for a different list of steps would be matched to the wrong steps, so a count
  // mismatch leaves every expected size as it was.
  if (sizes->size() != progress.steps.size()) return;
  for (size_t i = 0; i < sizes->size(); ++i) progress.steps[i].expected = (*sizes)[i];
}

void save_step_sizes(const LoadProgress& progress, uint64_t playlist_id) {
  std::string text;
  // Writes the received counts, not the expected ones, taken from a snapshot so the file write
  // runs without the lock. Three steps that received 10, 0 and 500 bytes give "10 0 500".
  for (const LoadStep& step : progress_snapshot(progress)) {
    if (!text.empty()) text += ' ';
    text += std::to_string(step.received);
  }
  // The sizes only smooth the next bar: a failed write is not worth a word.
  (void)write_atomic(step_sizes_path(playlist_id), text);
}

}  // namespace kerno

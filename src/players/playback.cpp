/*
 * Pure helpers behind playback control: address rewriting, the picture-mode property table, player
 * readings made safe to cast and print, and the stall watchdog's choice. Nothing keeps state; the
 * caller holds the StallSnapshot between frames and acts on each verdict.
 */
#include "players/playback.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "text/ascii.hpp"

namespace kerno {

std::string stream_host(std::string_view url) {
  std::string_view piece = url;
  if (size_t scheme = url.find("://"); scheme != std::string_view::npos) {
    piece = url.substr(scheme + 3);
    if (size_t next = piece.find("://"); next != std::string_view::npos) piece = piece.substr(0, next);
  }
  return std::string(piece.substr(0, piece.find('/')));
}

std::optional<std::string> hls_form(std::string_view url) {
  const size_t question = url.find('?');
  const std::string_view path = url.substr(0, question);
  // Only the part before "?" is tested: "h/live/u/p/7.ts?t=1" becomes "h/live/u/p/7.m3u8?t=1"; a
  // path ending elsewhere gives none.
  if (path.find("/live/") == std::string_view::npos || path.size() < 3) return std::nullopt;
  if (!equals_ignoring_ascii_case(path.substr(path.size() - 3), ".ts")) return std::nullopt;
  std::string address(path.substr(0, path.size() - 3));
  address += ".m3u8";
  if (question != std::string_view::npos) address += url.substr(question);
  return address;
}

AspectProperties aspect_properties(AspectMode mode) {
  switch (mode) {
    case AspectMode::Original: return {"Original", "-1", "0", "yes"};
    case AspectMode::Fill: return {"Fill", "-1", "1.0", "yes"};
    case AspectMode::Stretch: return {"Stretch", "-1", "0", "no"};
    case AspectMode::Ratio16x9: return {"16:9", "16:9", "0", "yes"};
    case AspectMode::Ratio4x3: return {"4:3", "4:3", "0", "yes"};
  }
  return {"Original", "-1", "0", "yes"};
}

double player_seconds(std::optional<double> seconds) {
  if (!seconds || !std::isfinite(*seconds) || *seconds <= 0.0) return 0.0;
  return std::fmin(*seconds, kMaxPlayerSeconds);
}

std::string format_speed(double speed) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, speed, std::chars_format::fixed);
  // The fixed notation of a very large value overflows 64 bytes; normal speed "1" is given then.
  if (error != std::errc()) return "1";
  return std::string(buffer, end);
}

int64_t subtitle_position(double lift, double screen_height) {
  if (!(lift > 0.0) || !(screen_height > 0.0) || !std::isfinite(lift) || !std::isfinite(screen_height)) return 100;
  // The negated tests send NaN to 100. Lift 54 on 1080 px is 5 %, giving 95; lift 10 is 0.93 %,
  // rounded up to 1, giving 99.
  const double percent = std::ceil(std::min(lift / screen_height, 1.0) * 100.0);
  return 100 - static_cast<int64_t>(percent);
}

StallVerdict stall_verdict(const StallSnapshot& snapshot, const StallView& view) {
  if (!view.watched) return StallVerdict::Retake;
  if (view.frames != snapshot.frames) return view.painted ? StallVerdict::EarnBack : StallVerdict::Retake;
  if (!view.painted || snapshot.position > view.position) return StallVerdict::Retake;
  // Same frame count and still painted: with a sample at 10 s and position 100, a view at 15 s and
  // position 104 has run 3 s and 4 s past it, so Reload.
  if (view.position - snapshot.position < kStallPositionAdvance || view.now - snapshot.at < kStallWallTime) {
    return StallVerdict::Keep;
  }
  return StallVerdict::Reload;
}

}  // namespace kerno

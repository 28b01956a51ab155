#pragma once
// Pure pieces of playback control: the HLS form of live addresses, the
// server of an address, the picture modes, times from the player made safe,
// and the stall watchdog's decision.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kerno {

// The server part of a stream address: the text after the first "://" up to
// the next "/" (port and any "?..." kept), or up to the first "/" without a
// scheme.
std::string stream_host(std::string_view url);

// The HLS form of a live MPEG-TS address: a path that holds "/live/" and
// ends in ".ts" (any case) gets ".m3u8" in place of ".ts", the query kept.
// None for any other address.
std::optional<std::string> hls_form(std::string_view url);

// The picture mode, in the order the playback panel offers it.
enum class AspectMode : uint8_t { Original, Fill, Stretch, Ratio16x9, Ratio4x3 };
inline constexpr AspectMode kAspectModes[] = {AspectMode::Original, AspectMode::Fill, AspectMode::Stretch,
                                              AspectMode::Ratio16x9, AspectMode::Ratio4x3};

// The button text and the three player properties that select a mode.
struct AspectProperties {
  const char* button;
  const char* aspect_override;  // "video-aspect-override"
  const char* panscan;          // "panscan"
  const char* keepaspect;       // "keepaspect"
};
AspectProperties aspect_properties(AspectMode mode);

// Longest time taken from the player: about 31 years.
inline constexpr double kMaxPlayerSeconds = 1e9;
// A time read from the player, made fit for arithmetic and integer casts:
// none, NaN, infinite or negative give 0; huge values are capped.
double player_seconds(std::optional<double> seconds);

// "speed" as handed to the player and shown: the shortest decimal form
// without a trailing zero fraction (1 -> "1", 1.25 -> "1.25").
std::string format_speed(double speed);

// "sub-pos" for subtitles raised `lift` px above their usual place on a
// screen `screen_height` px high: the percentage of the height where they
// sit, 100 being their usual place; whole percents, rounded towards more lift.
int64_t subtitle_position(double lift, double screen_height);

// The live stall watchdog's last sample.
struct StallSnapshot {
  uint64_t frames = 0;   // rendered video frames when taken
  double at = 0.0;       // GUI clock, seconds
  double position = 0.0; // the position reading, seconds
  bool operator==(const StallSnapshot&) const = default;
};

// What the watchdog sees this frame.
struct StallView {
  bool watched = false;  // a live item, playing, neither paused nor buffering, with a video size
  bool painted = false;  // the video was drawn less than a second ago
  uint64_t frames = 0;
  double now = 0.0;
  double position = 0.0;
};

enum class StallVerdict : uint8_t {
  Keep,         // leave the snapshot as it is
  Retake,       // take the snapshot afresh
  EarnBack,     // new pictures were drawn: reconnections earned back, snapshot afresh
  Reload,       // picture frozen while time runs on: reload the stream
};

inline constexpr double kStallPositionAdvance = 3.0;
inline constexpr double kStallWallTime = 4.0;
StallVerdict stall_verdict(const StallSnapshot& snapshot, const StallView& view);

}  // namespace kerno

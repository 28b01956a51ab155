#pragma once
// Pure pieces of playback control: the HLS form of live addresses, the
// server of an address, the picture modes, times from the player made safe,
// the stall watchdog's decision and the words for a failed stream.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/http.hpp"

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

// The player's buffer for the next stream, set before each load (the values
// hold for every later file, so each load sets them all). A live stream
// cannot be sought: it keeps nothing behind what plays, and reads ahead at
// most `cache-secs`, so an hour of it holds no more memory than a minute. A
// film keeps a buffer behind and ahead for seeking, bounded by its sizes.
struct StreamBufferOption {
  const char* name;
  const char* value;
};
inline constexpr StreamBufferOption kLiveStreamBuffer[] = {
    {"cache-secs", "20"},
    {"demuxer-max-bytes", "32MiB"},
    {"demuxer-max-back-bytes", "0"},
    {"demuxer-donate-buffer", "no"},
};
inline constexpr StreamBufferOption kFilmStreamBuffer[] = {
    {"cache-secs", "3600"},
    {"demuxer-max-bytes", "96MiB"},
    {"demuxer-max-back-bytes", "50MiB"},
    {"demuxer-donate-buffer", "yes"},
};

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

// "video-margin-ratio-right" for a picture kept left of `right_room` px of a
// screen `screen_width` wide (a side panel over it): the share of the width,
// three decimals, at most 0.9; "0" for none. The subtitles stay inside the
// picture, so they stay clear of the panel too.
std::string picture_right_margin(double right_room, double screen_width);

// The live stall watchdog's memory: the last sample of the picture watch
// (frames, time, position) and of the clock watch (the position last seen,
// when it last changed, whether it moved since the stream opened).
struct StallSnapshot {
  uint64_t frames = 0;    // rendered video frames when taken
  double at = 0.0;        // GUI clock, seconds
  double position = 0.0;  // the position reading, seconds
  double clock_position = 0.0;
  double clock_since = 0.0;     // GUI clock when the position last changed
  bool clock_watching = false;  // the clock was watched on the last frame
  bool clock_moved = false;     // the position changed since the stream opened
  bool operator==(const StallSnapshot&) const = default;
};

// What the watchdog sees this frame.
struct StallView {
  bool live_playing = false;  // a live item whose status is Playing
  bool paused = false;        // paused by the user or the sleep timer
  bool buffering = false;
  bool has_video = false;     // the video size is known
  bool painted = false;       // the video was drawn less than a second ago
  uint64_t frames = 0;
  double now = 0.0;
  double position = 0.0;
};

enum class StallVerdict : uint8_t {
  Fine,
  EarnBack,       // new pictures were drawn: the channel's reconnections are earned back
  FrozenPicture,  // the picture stands still while the clock runs on: reload
  ClockStopped,   // the clock stood still: nothing arrives, or timestamps the player can't follow
};

struct StallCheck {
  StallVerdict verdict = StallVerdict::Fine;
  StallSnapshot next;  // the snapshot to keep
};

// The picture watch: the clock ran on by this much over at least this long
// without a new picture.
inline constexpr double kStallPositionAdvance = 3.0;
inline constexpr double kStallWallTime = 4.0;
// The clock watch: a position that stays the same this long while the
// stream plays (buffering included, a pause excluded) and is drawn. A
// stream gets longer for its first move after it opened: a slow start is
// no stall.
inline constexpr double kClockStallSeconds = 8.0;
inline constexpr double kClockStartSeconds = 15.0;
StallCheck stall_verdict(const StallSnapshot& snapshot, const StallView& view);

// Where a playlist's addresses came from, which decides what any player is
// handed of them. A provider is not trusted to make the player read
// the user's files or reach its other inputs (devices, filter graphs, file
// descriptors): what came over the network may name network streams only.
enum class StreamOrigin : uint8_t {
  Network,     // an Xtream server, or a playlist downloaded from a link
  ChosenFile,  // an M3U file the user chose: its local media files too
};

// Whether `url` names a network stream: http, https, rtmp(s), rtsp(s), rtp,
// udp, mms (mmsh, mmst), srt, in any case.
bool is_network_stream_address(std::string_view url);
// Why no player, built-in or external, is handed `url` from a playlist of
// `origin`, as a sentence that names the address's scheme, never the address
// (it may hold a login); none when it may. A local file is a "file://"
// address or a path (no scheme, as `address_scheme` reads it).
std::optional<std::string> refused_stream(std::string_view url, StreamOrigin origin);

// The user agent the built-in player and our own look at a stream send:
// some providers answer players only.
inline constexpr std::string_view kStreamUserAgent = "VLC/3.0.21 LibVLC/3.0.21";
// How long the look at a failed stream's address may take.
inline constexpr std::chrono::milliseconds kAddressCheckTimeout{5000};

// Whether a look of our own can tell why an address failed: http and https.
bool can_check_address(std::string_view url);
// Why a stream failed, in words the user can act on, from a look at its
// address; none when that tells nothing better than the player's own text.
// A redirect to another scheme is a refusal: trying again can't help.
std::optional<std::string> stream_failure_cause(std::string_view url, const AddressCheck& check);

}  // namespace kerno

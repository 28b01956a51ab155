#pragma once
// Pure pieces of playback control, testable without a player.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/address_check.hpp"

namespace kerno {

// The key under which a server's failed HLS form is remembered for the run: the whole authority as written, so an
// address is matched to the one it was rewritten from. A key, never shown: sentences name a server by
// `server_address`.
std::string stream_host(std::string_view url);

// A "/live/" path ending in ".ts" (any case) gets ".m3u8" instead, the query kept; none for any other address.
std::optional<std::string> hls_form(std::string_view url);

// In the order the playback panel offers them.
enum class AspectMode : uint8_t { Original, Fill, Stretch, Ratio16x9, Ratio4x3 };
inline constexpr AspectMode kAspectModes[] = {AspectMode::Original, AspectMode::Fill, AspectMode::Stretch,
                                              AspectMode::Ratio16x9, AspectMode::Ratio4x3};

struct AspectProperties {
  const char* button;
  const char* aspect_override;  // "video-aspect-override"
  const char* panscan;          // "panscan"
  const char* keepaspect;       // "keepaspect"
};
AspectProperties aspect_properties(AspectMode mode);

// Each load sets them all: they hold for every later file. Live can't be sought, so it keeps nothing behind and
// reads ahead at most `cache-secs`: an hour costs no more memory than a minute.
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

inline constexpr double kMaxPlayerSeconds = 1e9;  // about 31 years
// Fit for arithmetic and integer casts: none, NaN, infinite or negative give 0; huge values are capped.
double player_seconds(std::optional<double> seconds);

std::string format_speed(double speed);

// "sub-pos" for subtitles `lift` px above their usual place on a screen `screen_height` px high: percent of the
// height, 100 being usual; whole percents, rounded towards more lift.
int64_t subtitle_position(double lift, double screen_height);

// "video-margin-ratio-right" keeping the picture left of `right_room` px of `screen_width`: three decimals, at most
// 0.9, "0" for none. Subtitles stay inside the picture, so clear of the side panel too.
std::string picture_right_margin(double right_room, double screen_width);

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

// Seconds: a frozen picture is the clock running on this much over at least this long with no new picture.
inline constexpr double kStallPositionAdvance = 3.0;
inline constexpr double kStallWallTime = 4.0;
// Seconds a drawn, playing stream's position may stay put; longer before its first move: a slow start is no stall.
inline constexpr double kClockStallSeconds = 8.0;
inline constexpr double kClockStartSeconds = 15.0;
StallCheck stall_verdict(const StallSnapshot& snapshot, const StallView& view);

// Decides what any player is handed. A provider is not trusted to make the player read the user's files or reach
// its other inputs (devices, filter graphs, file descriptors): what came over the network names network streams only.
enum class StreamOrigin : uint8_t {
  Network,     // an Xtream server, or a playlist downloaded from a link
  ChosenFile,  // an M3U file the user chose: its local media files too
};

// http, https, rtmp(s), rtsp(s), rtp, udp, mms (mmsh, mmst), srt, in any case.
bool is_network_stream_address(std::string_view url);
// Why no player may be handed `url`; none when it may. The sentence names the scheme, never the address (it may
// hold a login). A local file is a "file://" address or a path (no scheme, as `address_scheme` reads it).
std::optional<std::string> refused_stream(std::string_view url, StreamOrigin origin);

// Some providers answer players only. The built-in player sends VLC's, and so does a look on its behalf.
inline constexpr std::string_view kStreamUserAgent = "VLC/3.0.21 LibVLC/3.0.21";
// mpv's own default.
inline constexpr std::string_view kMpvUserAgent = "libmpv";
// For a program the user chose and the system's default app, whose own is unknown: that of ffmpeg's reader, which
// most other players here read streams with. A player's, so a provider that answers players only answers it; one
// player's in particular, VLC's or mpv's, would only be a guess.
inline constexpr std::string_view kNeutralUserAgent = "Lavf/61.7.100";
// A look before a stream goes to another player ends within this, whatever the server does.
inline constexpr std::chrono::milliseconds kAddressCheckDeadline{10'000};

bool can_check_address(std::string_view url);  // http and https
// Why the built-in player's stream failed, in words the user can act on; none when the look tells nothing better
// than the player's own text. An address that leads away (`leads_away`) is a refusal, named by where it leads.
// Every sentence names a server by `server_address`, never more of an address.
std::optional<std::string> stream_failure_cause(std::string_view url, const AddressCheck& check);
// Why `url` is not handed to another player, after a look found `check`; none when it may be (`may_hand_over`).
// Whatever the look could not read is a refusal, saying what could not be checked.
std::optional<std::string> hand_over_refusal(std::string_view url, const AddressCheck& check);
// The built-in player's own reason ("loading failed"), with the server of a network address after it.
std::string player_failure_detail(std::string_view message, std::string_view url);
// A live channel that broke off and didn't come back, naming its server as `player_failure_detail` does.
inline constexpr std::string_view kChannelStoppedMessage = "The channel stopped broadcasting.";
std::string channel_stopped_detail(std::string_view url);
// The failure dialog's sentence when "Open in" from it was refused: `program` (its name, "VLC") wasn't opened, and
// why.
std::string hand_over_refused_detail(std::string_view program, std::string_view refusal);

}  // namespace kerno

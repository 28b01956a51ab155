#pragma once
// The player screen's texts and rules that need no window: times, the
// message over the video, when the controls show, the labels of the side
// panels, the channel list's search and the stream information rows. The
// drawing files call these; tests check them in tables.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kerno {

struct Item;
struct DetectedPlayers;

// Seconds as "m:ss", or "h:mm:ss" from one hour up. Negative or not a
// number counts as 0; fractions are dropped.
std::string format_playback_time(double seconds);

// The time text of the transport bar: "Watching for m:ss" for a live
// channel (`position` is then the time watched, `watched_seconds`),
// "position  /  duration" for a film with a duration (the dragged time while
// the seek bar is dragged), nothing otherwise.
std::string transport_time_text(bool is_live, double position, double duration, std::optional<float> seek_drag);

// The message box over the video: "Opening “name”…" while a stream opens,
// "Reconnecting…" while a live channel is opened again, "Buffering…  n%"
// while it buffers; none otherwise.
enum class OsdState : uint8_t { Opening, Reconnecting, Playing, Finished, Failed };
std::optional<std::string> osd_message(OsdState state, bool buffering, int64_t cache_percent, std::string_view name);

// Whether the player's controls (and the pointer) show this frame: they hide
// only after more than 3 s without activity while a stream plays, not paused,
// not seeking and with no side panel open.
inline constexpr double kControlsIdleSeconds = 3.0;
struct ControlsInput {
  double now = 0.0;
  double last_activity = 0.0;
  bool paused = false;
  bool playing = false;  // the status is Playing
  bool seeking = false;  // the seek bar is dragged
  bool panel_open = false;
};
bool controls_visible(const ControlsInput& input);

// "{:.0}%" of a factor: 1.0 -> "100%".
std::string percent_text(double factor);
// The speed choice's button: "0.75×", "1×".
std::string speed_label(double speed);
// Whether a choice is the current speed (within 0.01).
bool speed_matches(double current, double choice);
// A delay as the steppers show it: "+0.0 s", "-0.3 s" (a value that rounds
// to zero shows as "+0.0 s").
std::string delay_text(double seconds);
// Whether the delay's "Reset" has something to reset.
bool delay_resettable(double seconds);
// The sleep timer's remaining time: deadline − now, never below 0.
std::string sleep_countdown(double deadline, double now);
// The volume slider's hover text.
std::string volume_tooltip(double volume);
// The mute button's icon: muted speaker when muted or at 0, else the speaker.
std::string_view mute_icon(bool muted, double volume);

// The other player named by "Open in {}": "VLC", "mpv" or "another app".
std::string_view external_player_word(const DetectedPlayers& players);
// The error dialog's title: "This channel couldn't be played" or "This video …".
std::string playback_error_title(bool is_live);

// The width of the dialog over the video: min(screen − 40, 470), never
// narrower than a button row can shrink to.
float player_dialog_width(float screen_width);

// The channel list's search: the query trimmed and lower-cased, and whether
// an item's lower-cased name holds it (an empty query holds for all).
std::string channel_query(std::string_view text);
bool channel_matches_search(std::string_view lowered_query, const Item& item);

}  // namespace kerno

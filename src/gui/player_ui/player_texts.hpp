#pragma once
// The player screen's texts and rules that need no window, so tests check them in tables.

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

// "m:ss", or "h:mm:ss" from one hour up. Negative or not a number counts as
// 0; fractions are dropped.
std::string format_playback_time(double seconds);

// A live channel's `position` is the time watched (`watched_seconds`); a
// film shows the dragged time while the seek bar is dragged.
std::string transport_time_text(bool is_live, double position, double duration, std::optional<float> seek_drag);

enum class OsdState : uint8_t { Opening, Reconnecting, Playing, Finished, Failed };
// `tried_seconds`: how long a reconnection has been tried, when it is known.
std::optional<std::string> osd_message(OsdState state, bool buffering, int64_t cache_percent, std::string_view name,
                                       std::optional<double> tried_seconds);
// "Reconnecting…", with the time tried so far when it is known.
std::string reconnecting_text(std::optional<double> tried_seconds);

// The controls (and the pointer) hide only after this long without activity
// while a stream plays, not paused, not seeking and with no side panel open.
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

std::string percent_text(double factor);
std::string speed_label(double speed);
// Within 0.01.
bool speed_matches(double current, double choice);
// A value that rounds to zero shows as "+0.0 s".
std::string delay_text(double seconds);
bool delay_resettable(double seconds);
// Never below 0.
std::string sleep_countdown(double deadline, double now);
std::string volume_tooltip(double volume);
std::string_view mute_icon(bool muted, double volume);

std::string_view external_player_word(const DetectedPlayers& players);
std::string playback_error_title(bool is_live, bool connection_lost);
// The failure dialog's first sentence; `stopped_at`: where a lost connection left the video (seconds).
std::string playback_error_lead(bool connection_lost, double stopped_at);

// Never narrower than a button row can shrink to.
float player_dialog_width(float screen_width);

// Trimmed and lower-cased; an empty query holds for all names.
std::string channel_query(std::string_view text);
bool channel_matches_search(std::string_view lowered_query, const Item& item);

}  // namespace kerno

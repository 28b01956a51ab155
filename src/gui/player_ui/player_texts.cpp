/*
 * Formats the player's texts and decides its window-free rules: times, on-screen messages, the
 * controls' idle hiding, speed, delay, volume, failure dialog wording, dialog width and channel
 * search. Every input comes by argument, so the results depend on nothing but it. Non-finite
 * numbers pass through whole_seconds or finite_or_zero first, so no text shows NaN or infinity.
 */
#include "player_ui/player_texts.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "display/display.hpp"
#include "model/records.hpp"
#include "players/external_players.hpp"
#include "text/text.hpp"
#include "theme/icons.hpp"

namespace kerno {
namespace {

// Whole seconds of a reading; NaN and negatives are 0, huge values capped
// (a cast of an out-of-range double is undefined).
uint64_t whole_seconds(double seconds) {
  // The negated test also catches NaN, which compares false with everything.
  if (!(seconds > 0.0)) return 0;
  // The cap is just under 2^64 (about 1.8447e19), so the cast below stays defined.
  constexpr double kCap = 18'000'000'000'000'000'000.0;  // below 2^64
  if (seconds >= kCap) return static_cast<uint64_t>(kCap);
  return static_cast<uint64_t>(seconds);
}

double finite_or_zero(double value) { return std::isfinite(value) ? value : 0.0; }

// Callers pass values below 60, so at most one zero is ever needed.
std::string two_digits(uint64_t n) {
  std::string text = std::to_string(n);
  if (n < 10) text.insert(text.begin(), '0');
  return text;
}

}  // namespace

std::string format_playback_time(double seconds) {
  const uint64_t n = whole_seconds(seconds);
  // For example, 3725 s gives "1:02:05", 3599 s gives "59:59" and 59.9 s gives "0:59".
  if (n > 3599) return std::to_string(n / 3600) + ":" + two_digits((n % 3600) / 60) + ":" + two_digits(n % 60);
  return std::to_string(n / 60) + ":" + two_digits(n % 60);
}

std::string transport_time_text(bool is_live, double position, double duration, std::optional<float> seek_drag) {
  if (is_live) return "Watching for " + format_playback_time(position);
  // A film without a known duration shows no time at all.
  if (!(duration > 0.0)) return {};
  // The drag is a fraction of the duration: 0.25 of 7200 s shows "30:00  /  2:00:00".
  const double shown = seek_drag ? static_cast<double>(*seek_drag) * duration : position;
  return format_playback_time(shown) + "  /  " + format_playback_time(duration);
}

std::string reconnecting_text(std::optional<double> tried_seconds) {
  std::string text = "Reconnecting\u2026";
  if (tried_seconds) text += "  " + format_playback_time(*tried_seconds);
  return text;
}

std::optional<std::string> osd_message(OsdState state, bool buffering, int64_t cache_percent, std::string_view name,
                                       std::optional<double> tried_seconds) {
  if (state == OsdState::Opening) return "Opening " + in_quotes(name) + "\u2026";
  if (state == OsdState::Reconnecting) return reconnecting_text(tried_seconds);
  if (state == OsdState::Playing && buffering)
    return "Buffering\u2026  " + std::to_string(std::clamp<int64_t>(cache_percent, 0, 100)) + "%";
  return std::nullopt;
}

bool controls_visible(const ControlsInput& input) {
  // A clock that is not a number never hides the controls.
  const bool idle = input.now - input.last_activity > kControlsIdleSeconds;
  // The controls hide only when all five conditions hold. For example, now 10.0 and last activity
  // 6.5 gives 3.5 s, which is over the 3 s limit.
  return !(idle && !input.paused && input.playing && !input.seeking && !input.panel_open);
}

std::string percent_text(double factor) { return fixed_decimals(finite_or_zero(factor) * 100.0, 0) + "%"; }

std::string speed_label(double speed) {
  char buffer[64];
  // to_chars writes the shortest form that reads back exactly, so 1.5 gives "1.5×" and 2 gives
  // "2×"; a failed write falls back to "1".
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, finite_or_zero(speed));
  const std::string number = error == std::errc() ? std::string(buffer, end) : "1";
  return number + "\u00D7";
}

bool speed_matches(double current, double choice) { return std::fabs(current - choice) < 0.01; }

std::string delay_text(double seconds) {
  double value = finite_or_zero(seconds);
  // For example, -0.3 gives "-0.3 s" and 0.2 gives "+0.2 s".
  if (std::fabs(value) < 0.05) value = 0.0;  // no "-0.0 s"
  std::string text = fixed_decimals(value, 1) + " s";
  if (value >= 0.0) text.insert(text.begin(), '+');
  return text;
}

// The threshold is 1 ms, so a delay of 0.03 s shows as "+0.0 s" yet can still be reset.
bool delay_resettable(double seconds) { return std::fabs(finite_or_zero(seconds)) > 0.001; }

// A passed deadline gives a negative span, which whole_seconds turns into "0:00".
std::string sleep_countdown(double deadline, double now) { return format_playback_time(deadline - now); }

std::string volume_tooltip(double volume) {
  return "Volume " + fixed_decimals(std::clamp(finite_or_zero(volume), 0.0, 150.0), 0) + "%  (Up / Down)";
}

std::string_view mute_icon(bool muted, double volume) {
  // NaN and zero volume both show the muted icon.
  if (muted || !(volume > 0.0)) return "🔇"_ui;
  return "🔊"_ui;
}

std::string_view external_player_word(const DetectedPlayers& players) {
  // VLC wins when both players are detected.
  if (players.vlc) return "VLC";
  if (players.mpv) return "mpv";
  return "another app";
}

std::string playback_error_title(bool is_live, bool connection_lost) {
  if (connection_lost) return "The connection was lost";
  return std::string("This ") + (is_live ? "channel" : "video") + " couldn't be played";
}

std::string playback_error_lead(bool connection_lost, double stopped_at) {
  if (!connection_lost)
    return "It may be offline right now, or your provider may be limiting how many streams you can watch at once.";
  return "The video stopped at " + format_playback_time(stopped_at) +
         " and reconnecting didn't bring it back. Check your internet connection, then try again: it goes on from "
         "there.";
}

float player_dialog_width(float screen_width) {
  const float width = std::isfinite(screen_width) ? screen_width - 40.0f : 470.0f;
  // A non-finite width falls back to 470. Otherwise a 40 px margin is taken and the result
  // clamped, so 300 gives 260, 1000 gives 470 and 100 gives 120.
  return std::clamp(width, 120.0f, 470.0f);
}

std::string channel_query(std::string_view text) { return prepare_query(text); }

bool channel_matches_search(std::string_view lowered_query, const Item& item) {
  // The query must already be lowered by channel_query; matching is a plain substring search in
  // the item's search name.
  return lowered_query.empty() || item.search_name().find(lowered_query) != std::string::npos;
}

}  // namespace kerno

/*
 * Builds the texts the settings page and the update dialog show: a hint for each player choice
 * that follows which players were found, a fixed table of keyboard shortcuts, and a download's
 * progress text with its fraction.
 */
#include "app/settings_texts.hpp"

#include <algorithm>

namespace kerno {

std::vector<PlayerChoiceRow> player_choice_rows(bool builtin_running, const std::optional<std::string>& builtin_error,
                                                const DetectedPlayers& players) {
  // The Automatic hint names what Automatic would use, in this order of preference: the running
  // built-in player, then VLC, then mpv.
  std::string automatic;
  if (builtin_running) {
    automatic = "Recommended. Uses the built-in player.";
  } else if (players.vlc) {
    automatic = "Recommended. Uses VLC.";
  } else if (players.mpv) {
    automatic = "Recommended. Uses mpv.";
  } else {
    automatic = "Recommended. Uses VLC or mpv when installed. Neither was found.";
  }
  // An external player's hint is its found path, or "Not installed" when detection left the path
  // empty.
  auto found = [](const std::optional<std::filesystem::path>& path) {
    return path ? "Found: " + path->string() : std::string("Not installed");
  };
  // Rows are pushed in the order the page shows them; the built-in row's hint depends only on
  // whether an error is given, not on whether the player runs.
  std::vector<PlayerChoiceRow> rows;
  rows.push_back({PlayerChoice::Auto, "Automatic", std::move(automatic)});
  rows.push_back({PlayerChoice::Builtin, "Built-in player",
                  builtin_error ? "Unavailable: " + *builtin_error
                                : std::string("Plays inside the app, with a mini player while you browse.")});
  rows.push_back({PlayerChoice::Vlc, "VLC media player", found(players.vlc)});
  rows.push_back({PlayerChoice::Mpv, "mpv", found(players.mpv)});
  rows.push_back({PlayerChoice::Custom, "Another program", "Choose any video player installed on this computer."});
  rows.push_back({PlayerChoice::System, "System default app",
                  "Uses whatever opens web links, usually your browser. Many live streams won't play there."});
  return rows;
}

// Up / Down appears twice, once for moving through channels and once for the player's volume.
const std::array<ShortcutRow, 16> kShortcutRows = {{
    {"Ctrl + F", "Search"},
    {"Esc", "Clear search / close a window"},
    {"Up / Down", "Move through channels"},
    {"Enter", "Watch the selected channel"},
    {"F5", "Refresh the playlist"},
    {"Space", "Pause / play (in the player)"},
    {"F", "Full screen (in the player)"},
    {"Left / Right", "Seek 10 s, or change channel when live"},
    {"Page Up / Down", "Previous / next channel"},
    {"Up / Down", "Volume (in the player)"},
    {"M", "Mute (in the player)"},
    {"C / A", "Switch subtitles / audio language"},
    {"L", "Channel list (live TV)"},
    {"[ / ]", "Slower / faster (movies)"},
    {"S", "Screenshot"},
    {"I", "Stream info"},
}};

DownloadDisplay download_display(uint64_t received, uint64_t total) {
  // An unknown total gives text without a percentage and a fraction of 0.
  if (total == 0) return {"Downloading\xE2\x80\xA6", 0.0f};
  // A received count at or past the total shows 100.
  uint64_t percent = 100;
  if (received < total) {
    // received * 100 overflows only past 184 petabytes; divide first then.
    percent = received <= UINT64_MAX / 100 ? received * 100 / total : std::min<uint64_t>(received / (total / 100), 99);
  }
  // Whole percents divided by 100, so the fraction moves in steps of 0.01.
  return {"Downloading\xE2\x80\xA6 " + std::to_string(percent) + "%", static_cast<float>(percent) / 100.0f};
}

}  // namespace kerno

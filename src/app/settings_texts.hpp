#pragma once
// The texts of the settings page and the update dialog that depend on the
// App's state: the player choices with their hints, the shortcut table and
// the download progress line. Plain data, so they are tested without a window.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "players/external_players.hpp"

namespace kerno {

// One row of the "Video player" card.
struct PlayerChoiceRow {
  PlayerChoice value = PlayerChoice::Auto;
  std::string_view label;
  std::string hint;
};

// The six rows in the order shown, their hints worked out from what was
// found: whether the built-in player runs (or is starting), why it does not,
// and VLC and mpv.
std::vector<PlayerChoiceRow> player_choice_rows(bool builtin_running, const std::optional<std::string>& builtin_error,
                                                const DetectedPlayers& players);

struct ShortcutRow {
  std::string_view keys;
  std::string_view action;
};
extern const std::array<ShortcutRow, 16> kShortcutRows;

// What the update window shows of a running download.
struct DownloadDisplay {
  std::string text;
  float fraction = 0.0f;  // 0 to 1, in whole-percent steps
};
DownloadDisplay download_display(uint64_t received, uint64_t total);

// Where the "Download VLC" and "Download mpv" links lead.
inline constexpr std::string_view kVlcDownloadPage = "https://www.videolan.org/vlc/";
inline constexpr std::string_view kMpvInstallPage = "https://mpv.io/installation/";

}  // namespace kerno

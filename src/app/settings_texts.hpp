#pragma once
// The settings page's and update dialog's texts that depend on the App's state.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "players/external_players.hpp"

namespace kerno {

struct PlayerChoiceRow {
  PlayerChoice value = PlayerChoice::Auto;
  std::string_view label;
  std::string hint;
};

// In the order shown; the hints follow what was found: whether the built-in
// player runs (or is starting), why it does not, and VLC and mpv.
std::vector<PlayerChoiceRow> player_choice_rows(bool builtin_running, const std::optional<std::string>& builtin_error,
                                                const DetectedPlayers& players);

struct ShortcutRow {
  std::string_view keys;
  std::string_view action;
};
extern const std::array<ShortcutRow, 16> kShortcutRows;

struct DownloadDisplay {
  std::string text;
  float fraction = 0.0f;  // 0 to 1, in whole-percent steps
};
DownloadDisplay download_display(uint64_t received, uint64_t total);

inline constexpr std::string_view kVlcDownloadPage = "https://www.videolan.org/vlc/";
inline constexpr std::string_view kMpvInstallPage = "https://mpv.io/installation/";

}  // namespace kerno

#pragma once
// Handing a stream to a program other than the built-in player: VLC or mpv
// when installed, a program the user chose, or the system's default opener.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "util/result.hpp"

namespace kerno {

// The players found on this computer; replaced whole by each detection.
struct DetectedPlayers {
  std::optional<std::filesystem::path> vlc;
  std::optional<std::filesystem::path> mpv;
  bool operator==(const DetectedPlayers&) const = default;
};

// Where players are looked for once PATH has not got them, in order.
struct PlayerCandidates {
  std::vector<std::filesystem::path> vlc;
  std::vector<std::filesystem::path> mpv;
};

// Snap's folder, the system's and the user's flatpak exports, ~/.local/bin.
PlayerCandidates player_candidates();

// VLC and mpv: first on PATH, then the first candidate that is an executable
// file (links followed, as snap and flatpak install links). Never fails.
DetectedPlayers detect_players();
DetectedPlayers detect_players(const PlayerCandidates& candidates);

// The player's name for the notice, or the sentence for the user.
Result<std::string> launch_external(PlayerChoice choice, std::string_view custom_program,
                                    const DetectedPlayers& players, std::string_view url, std::string_view title);
Result<std::string> launch_vlc(std::string_view url, std::string_view title, const std::filesystem::path& vlc);
Result<std::string> launch_mpv(std::string_view url, std::string_view title, const std::filesystem::path& mpv);
Result<std::string> open_with_default_app(std::string_view target);

// The name a chosen program is announced by: its file name without the last
// extension, or `fallback` when that is empty.
std::string program_display_name(std::string_view program, std::string_view fallback);

}  // namespace kerno

#pragma once
// Handing a stream to VLC, mpv, a program the user chose, or the system's default opener.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "util/result.hpp"

namespace kerno {

struct DetectedPlayers {
  std::optional<std::filesystem::path> vlc;
  std::optional<std::filesystem::path> mpv;
  bool operator==(const DetectedPlayers&) const = default;
};

struct PlayerCandidates {
  std::vector<std::filesystem::path> vlc;
  std::vector<std::filesystem::path> mpv;
};

// Looked in after PATH, in order: snap's folder, the system's and the user's flatpak exports, ~/.local/bin.
PlayerCandidates player_candidates();

// First on PATH, then the first executable candidate (links followed, as snap and flatpak install links).
DetectedPlayers detect_players();
DetectedPlayers detect_players(const PlayerCandidates& candidates);

// The player's name for the notice, or the sentence for the user.
Result<std::string> launch_external(PlayerChoice choice, std::string_view custom_program,
                                    const DetectedPlayers& players, std::string_view url, std::string_view title);
Result<std::string> launch_vlc(std::string_view url, std::string_view title, const std::filesystem::path& vlc);
Result<std::string> launch_mpv(std::string_view url, std::string_view title, const std::filesystem::path& mpv);
Result<std::string> open_with_default_app(std::string_view target);

std::string program_display_name(std::string_view program, std::string_view fallback);

}  // namespace kerno

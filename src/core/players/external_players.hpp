#pragma once
// Handing a stream to VLC, mpv, a program the user chose, or the system's default opener.

#include <cstdint>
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

// The program a hand-over starts for `choice`, as `launch_external` picks it (Auto and Builtin: VLC, else mpv, else
// the system's default app).
enum class ExternalProgram : uint8_t { Vlc, Mpv, Custom, System };
ExternalProgram external_program(PlayerChoice choice, const DetectedPlayers& players);
// The user agent the program sends, so that the look before the hand-over asks as the program will.
std::string_view external_user_agent(ExternalProgram program);
// Its name in a sentence, as the notice after its start names it: "VLC", "mpv", the custom program's file name,
// "your default app".
std::string external_program_name(ExternalProgram program, std::string_view custom_program);

// The player's name for the notice, or the sentence for the user.
Result<std::string> launch_external(PlayerChoice choice, std::string_view custom_program,
                                    const DetectedPlayers& players, std::string_view url, std::string_view title);
Result<std::string> launch_vlc(std::string_view url, std::string_view title, const std::filesystem::path& vlc);
Result<std::string> launch_mpv(std::string_view url, std::string_view title, const std::filesystem::path& mpv);
Result<std::string> open_with_default_app(std::string_view target);

std::string program_display_name(std::string_view program, std::string_view fallback);

}  // namespace kerno

/*
 * Picks and starts an outside program for a stream: VLC, mpv, a custom program from the settings,
 * or the system opener. player_candidates lists fixed install locations, and detect_players takes
 * the first runnable one for each after a PATH lookup. launch_external turns the user's choice
 * plus those findings into a start. Each start goes through start(), which uses no shell and
 * returns either the name to show or a message carrying the system's reason. Addresses that begin
 * with a dash are refused before any program receives them.
 */
#include "players/external_players.hpp"

#include <cstdlib>

#include "platform/files.hpp"
#include "platform/process.hpp"
#include "players/playback.hpp"
#include "text/text.hpp"

namespace kerno {
namespace fs = std::filesystem;

namespace {

constexpr const char* kVlcMissing = "VLC isn't installed. Install it, or pick another player in Settings.";
constexpr const char* kMpvMissing = "mpv isn't installed. Install it, or pick another player in Settings.";
constexpr const char* kCustomMissing = "The custom player in Settings wasn't found. Choose the program again.";
// An address that looks like an option would change what the player does.
constexpr const char* kOptionLikeAddress = "This stream's address can't be handed to another player.";
constexpr const char* kNotNetworkAddress = "Only network streams can be opened in your default app.";

std::string no_opener_message() {
  return std::string("This computer has no program that opens streams in your default app (") +
         platform::kSystemOpener + " wasn't found). Install it, or pick another player in Settings.";
}

std::string no_other_player_message() {
  return std::string("No other player was found: VLC and mpv aren't installed, and this computer has no program "
                     "that opens streams in your default app (") +
         platform::kSystemOpener + "). Install VLC or mpv.";
}

bool has_system_opener() { return !platform::find_on_path(platform::kSystemOpener).empty(); }

// PATH wins over the fixed locations, which are tried in the order player_candidates lists them.
std::optional<fs::path> first_executable(const std::string& name, const std::vector<fs::path>& candidates) {
  if (fs::path on_path = platform::find_on_path(name); !on_path.empty()) return on_path;
  for (const fs::path& candidate : candidates) {
    if (platform::is_executable_file(candidate)) return candidate;
  }
  return std::nullopt;
}

Result<std::string> start(const fs::path& program, const std::vector<std::string>& arguments,
                          std::string_view failure_prefix, std::string name) {
  std::string reason = platform::start_detached(program.string(), arguments);
  if (!reason.empty()) return fail(std::string(failure_prefix) + reason);
  // On success the result carries the display name, not the path.
  return name;
}

bool looks_like_option(std::string_view url) { return url.starts_with("-"); }

}  // namespace

PlayerCandidates player_candidates() {
  PlayerCandidates candidates;
  // Each call adds one VLC path and one mpv path, so the two lists keep the same length and order:
  // snap, system flatpak, per-user flatpak, then ~/.local/bin.
  auto add = [&](const fs::path& folder, const char* vlc, const char* mpv) {
    candidates.vlc.push_back(folder / vlc);
    candidates.mpv.push_back(folder / mpv);
  };
  add("/snap/bin", "vlc", "mpv");
  add("/var/lib/flatpak/exports/bin", "org.videolan.VLC", "io.mpv.Mpv");
  if (auto data = platform::user_data_folder()) add(*data / "flatpak/exports/bin", "org.videolan.VLC", "io.mpv.Mpv");
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    add(fs::path(home) / ".local/bin", "vlc", "mpv");
  }
  return candidates;
}

DetectedPlayers detect_players() { return detect_players(player_candidates()); }

DetectedPlayers detect_players(const PlayerCandidates& candidates) {
  return {.vlc = first_executable("vlc", candidates.vlc), .mpv = first_executable("mpv", candidates.mpv)};
}

std::string program_display_name(std::string_view program, std::string_view fallback) {
  // stem drops the folder and the extension, so "/opt/players/run.sh" gives "run". A path with no
  // file name gives the fallback.
  std::string stem = fs::path(program).stem().string();
  return stem.empty() ? std::string(fallback) : stem;
}

Result<std::string> launch_vlc(std::string_view url, std::string_view title, const fs::path& vlc) {
  if (looks_like_option(url)) return fail(kOptionLikeAddress);
  return start(vlc,
               {std::string(url), "--meta-title=" + std::string(title), "--one-instance", "--no-playlist-enqueue"},
               "VLC couldn't be started: ", "VLC");
}

Result<std::string> launch_mpv(std::string_view url, std::string_view title, const fs::path& mpv) {
  if (looks_like_option(url)) return fail(kOptionLikeAddress);
  // After "--" mpv reads nothing as an option, so the address comes last.
  return start(mpv, {"--force-media-title=" + std::string(title), "--", std::string(url)},
               "mpv couldn't be started: ", "mpv");
}

Result<std::string> open_with_default_app(std::string_view target) {
  // The dash check comes first, so an option-like address gets the network-only message here
  // rather than kOptionLikeAddress.
  if (looks_like_option(target) || !is_network_stream_address(target)) return fail(kNotNetworkAddress);
  const fs::path opener = platform::find_on_path(platform::kSystemOpener);
  if (opener.empty()) return fail(no_opener_message());
  return start(opener, {std::string(target)}, "Couldn't open the stream: ", "your default app");
}

ExternalProgram external_program(PlayerChoice choice, const DetectedPlayers& players) {
  switch (choice) {
    case PlayerChoice::Auto:
    // Auto and Builtin both take the first player found: VLC, then mpv, then the system opener.
    case PlayerChoice::Builtin:
      if (players.vlc) return ExternalProgram::Vlc;
      if (players.mpv) return ExternalProgram::Mpv;
      return ExternalProgram::System;
    case PlayerChoice::Vlc: return ExternalProgram::Vlc;
    case PlayerChoice::Mpv: return ExternalProgram::Mpv;
    case PlayerChoice::Custom: return ExternalProgram::Custom;
    case PlayerChoice::System: return ExternalProgram::System;
  }
  // Reached only for a value outside the listed enumerators.
  return ExternalProgram::System;
}

std::string_view external_user_agent(ExternalProgram program) {
  switch (program) {
    // VLC and mpv each get their own agent string, while a custom program or the system opener
    // gets the neutral one.
    case ExternalProgram::Vlc: return kStreamUserAgent;
    case ExternalProgram::Mpv: return kMpvUserAgent;
    case ExternalProgram::Custom:
    case ExternalProgram::System: return kNeutralUserAgent;
  }
  return kNeutralUserAgent;
}

std::string external_program_name(ExternalProgram program, std::string_view custom_program) {
  switch (program) {
    case ExternalProgram::Vlc: return "VLC";
    case ExternalProgram::Mpv: return "mpv";
    // The custom program's name is the stem of its trimmed path, or "your player" when it has
    // none.
    case ExternalProgram::Custom: return program_display_name(trim_unicode(custom_program), "your player");
    case ExternalProgram::System: return "your default app";
  }
  return "your default app";
}

Result<std::string> launch_external(PlayerChoice choice, std::string_view custom_program,
                                    const DetectedPlayers& players, std::string_view url, std::string_view title) {
  switch (choice) {
    case PlayerChoice::Auto:
    case PlayerChoice::Builtin:
      if (players.vlc) return launch_vlc(url, title, *players.vlc);
      if (players.mpv) return launch_mpv(url, title, *players.mpv);
      // The opener is checked here so the message can also say that neither VLC nor mpv was found.
      if (!has_system_opener()) return fail(no_other_player_message());
      return open_with_default_app(url);
    case PlayerChoice::Vlc:
      if (!players.vlc) return fail(kVlcMissing);
      return launch_vlc(url, title, *players.vlc);
    case PlayerChoice::Mpv:
      if (!players.mpv) return fail(kMpvMissing);
      return launch_mpv(url, title, *players.mpv);
    case PlayerChoice::Custom: {
      std::string path(trim_unicode(custom_program));
      std::error_code error;
      // A path that fails is_regular_file, including when the check itself errors, counts as
      // missing. The execute bit is not checked here.
      if (path.empty() || !fs::is_regular_file(path, error)) return fail(kCustomMissing);
      // The program's existence is checked before the address, so a missing program is the failure
      // reported first.
      if (looks_like_option(url)) return fail(kOptionLikeAddress);
      // An absolute path, so a bare file name is never looked up on PATH.
      return start(fs::absolute(path, error), {std::string(url)}, "Couldn't start the custom player: ",
                   program_display_name(path, "your player"));
    }
    case PlayerChoice::System:
      return open_with_default_app(url);
  }
  return open_with_default_app(url);
}

}  // namespace kerno

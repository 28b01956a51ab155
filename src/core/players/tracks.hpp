#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kerno {

class BuiltinPlayer;

inline constexpr int64_t kMaxTracks = 200;

struct Track {
  std::string kind;  // "video", "audio" or "sub"
  int64_t id = 0;    // the number used with "vid", "aid", "sid"
  std::string lang;
  std::string title;
  std::string codec;
  bool selected = false;
  bool external = false;  // loaded from a separate file
  int64_t channels = 0;
  int64_t width = 0;
  int64_t height = 0;
  int64_t bitrate = 0;  // bits per second

  // The label of the track shown at `position` (0 for the first).
  std::string label(size_t position) const;
  bool operator==(const Track&) const = default;
};

// One entry of "track-list"; none without a readable type and id.
std::optional<Track> read_track(BuiltinPlayer& player, int64_t index);
// Every track, in the player's order, at most 200.
std::vector<Track> collect_tracks(BuiltinPlayer& player);

std::vector<Track> audio_tracks(const std::vector<Track>& tracks);
std::vector<Track> video_tracks(const std::vector<Track>& tracks);  // with a height only
std::vector<Track> subtitle_tracks(const std::vector<Track>& tracks);
std::vector<Track> tracks_of_kind(std::vector<Track> tracks, std::string_view kind);
// Sound and no picture at all (a radio channel): audio tracks, no video track.
bool audio_only(const std::vector<Track>& tracks);

// An English name, the code as it is when unknown, none for an empty code and "und".
std::optional<std::string> language_name(std::string_view code);

// Language compared ignoring ASCII case.
const Track* track_in_language(const std::vector<Track>& tracks, std::string_view kind, std::string_view lang);

}  // namespace kerno

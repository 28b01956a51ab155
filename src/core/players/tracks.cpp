/*
 * Reads the built-in player's track list into Track values, then turns them into menu labels and
 * filtered lists. collect_tracks asks the player for each entry under "track-list/N/", skipping
 * entries without a type or id. The filters pick audio, video or subtitle tracks, and label joins
 * a language name, the title and technical details. language_name maps two- and three-letter codes
 * through a small table and otherwise falls back to the code as given.
 */
#include "players/tracks.hpp"

#include <unicode/ustring.h>

#include <algorithm>
#include <cstdio>

#include "players/builtin_player.hpp"
#include "text/ascii.hpp"
#include "text/text.hpp"

namespace kerno {

namespace {

// A row of the code table: any of its codes maps to its name.
struct Language {
  const char* name;
  const char* two;  // empty when the language has none
  std::vector<const char*> three;
};

const std::vector<Language>& languages() {
  // Built once, on the first call; a language with two three-letter forms lists both, such as
  // "fre" and "fra".
  static const std::vector<Language> table = {
      {"English", "en", {"eng"}},          {"French", "fr", {"fre", "fra"}},   {"Arabic", "ar", {"ara"}},
      {"Spanish", "es", {"spa"}},          {"German", "de", {"ger", "deu"}},   {"Italian", "it", {"ita"}},
      {"Portuguese", "pt", {"por"}},       {"Dutch", "nl", {"dut", "nld"}},    {"Turkish", "tr", {"tur"}},
      {"Russian", "ru", {"rus"}},          {"Polish", "pl", {"pol"}},          {"Swedish", "sv", {"swe"}},
      {"Norwegian", "no", {"nor"}},        {"Danish", "da", {"dan"}},          {"Finnish", "fi", {"fin"}},
      {"Greek", "el", {"gre", "ell"}},     {"Hebrew", "he", {"heb"}},          {"Hindi", "hi", {"hin"}},
      {"Urdu", "ur", {"urd"}},             {"Persian", "fa", {"per", "fas"}},  {"Chinese", "zh", {"chi", "zho"}},
      {"Japanese", "ja", {"jpn"}},         {"Korean", "ko", {"kor"}},          {"Romanian", "ro", {"rum", "ron"}},
      {"Hungarian", "hu", {"hun"}},        {"Czech", "cs", {"cze", "ces"}},    {"Albanian", "sq", {"alb", "sqi"}},
      {"Amazigh", "", {"ber", "zgh", "tzm"}},
  };
  return table;
}

// Unicode upper case (root locale).
std::string to_upper(std::string_view text) {
  // ASCII text is upper-cased byte by byte. Other text goes through UTF-16 with the root locale
  // (""), and any ICU failure returns the input unchanged.
  if (is_ascii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  }
  UErrorCode status = U_ZERO_ERROR;
  // One more unit than there are bytes is enough, since UTF-8 never needs more UTF-16 units than
  // bytes.
  std::u16string wide(text.size() + 1, u'\0');
  int32_t length = 0;
  u_strFromUTF8(wide.data(), static_cast<int32_t>(wide.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return std::string(text);
  wide.resize(static_cast<size_t>(length));
  // Upper-casing can lengthen text ("ß" becomes "SS"), so three times the length is reserved.
  std::u16string upper(wide.size() * 3 + 1, u'\0');
  status = U_ZERO_ERROR;
  length = u_strToUpper(upper.data(), static_cast<int32_t>(upper.size()), wide.data(),
                        static_cast<int32_t>(wide.size()), "", &status);
  if (U_FAILURE(status)) return std::string(text);
  upper.resize(static_cast<size_t>(length));
  // A UTF-16 unit needs at most three UTF-8 bytes.
  std::string out(upper.size() * 3 + 1, '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, upper.data(),
              static_cast<int32_t>(upper.size()), &status);
  if (U_FAILURE(status)) return std::string(text);
  out.resize(static_cast<size_t>(length));
  return out;
}

std::string channel_text(int64_t channels) {
  switch (channels) {
    // A count of 0 means unknown and gives no detail; an unlisted count reads like "4 ch".
    case 0: return {};
    case 1: return "mono";
    case 2: return "stereo";
    case 6: return "5.1";
    case 8: return "7.1";
    default: return std::to_string(channels) + " ch";
  }
}

// Takes a plain function pointer, which the captureless lambdas below convert to.
std::vector<Track> copy_if(const std::vector<Track>& tracks, bool (*keep)(const Track&)) {
  std::vector<Track> out;
  for (const Track& track : tracks) {
    if (keep(track)) out.push_back(track);
  }
  return out;
}

}  // namespace

std::optional<std::string> language_name(std::string_view code) {
  // Trimmed and ASCII-lowercased before the lookup, so " ENG " gives "English". Empty and "und"
  // mean no language, and an unknown code or a code of another length comes back as given,
  // untrimmed.
  std::string folded(trim_unicode(code));
  for (char& c : folded) c = ascii_lower(c);
  if (folded.empty() || folded == "und") return std::nullopt;
  if (folded.size() == 2 || folded.size() == 3) {
    for (const Language& language : languages()) {
      // Amazigh's empty two-letter code never matches, since folded is not empty here.
      if (folded == language.two) return std::string(language.name);
      for (const char* three : language.three) {
        if (folded == three) return std::string(language.name);
      }
    }
  }
  return std::string(code);
}

// For example, "fre" titled "French SDH" shows just "French", since the title already holds the
// name. An "eng" audio track with codec "aac" and 2 channels reads "English  ·  AAC stereo".
// position is zero-based, so the first track with neither name nor title is "Track 1".
std::string Track::label(size_t position) const {
  std::string main;
  const std::optional<std::string> name = language_name(lang);
  if (!name) {
    main = !title.empty() ? title : "Track " + std::to_string(position + 1);
  } else if (title.empty()) {
    main = *name;
  } else if (to_lower(title).find(to_lower(*name)) != std::string::npos) {
    main = *name;
  } else {
    main = *name + " · " + title;
  }

  std::vector<std::string> details;
  if (kind == "audio") {
    if (!codec.empty()) details.push_back(to_upper(codec));
    if (std::string layout = channel_text(channels); !layout.empty()) details.push_back(std::move(layout));
  } else if (kind == "video" && height > 0) {
    main = width > 0 ? std::to_string(height) + "p  (" + std::to_string(width) + "×" + std::to_string(height) + ")"
                     : std::to_string(height) + "p";
    if (bitrate > 0) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.1f Mb/s", static_cast<double>(bitrate) / 1'000'000.0);
      details.emplace_back(buffer);
    }
  }
  // Marked for a track of any kind.
  if (external) details.emplace_back("file");

  if (details.empty()) return main;
  std::string joined;
  for (const std::string& detail : details) {
    if (!joined.empty()) joined += ' ';
    joined += detail;
  }
  return main + "  ·  " + joined;
}

// Type and id are required. Every other property defaults to empty, false or 0 when the player
// doesn't have it.
std::optional<Track> read_track(BuiltinPlayer& player, int64_t index) {
  const std::string prefix = "track-list/" + std::to_string(index) + "/";
  Track track;
  std::optional<std::string> kind = player.get_string(prefix + "type");
  if (!kind) return std::nullopt;
  std::optional<int64_t> id = player.get_i64(prefix + "id");
  if (!id) return std::nullopt;
  track.kind = std::move(*kind);
  track.id = *id;
  track.lang = player.get_string(prefix + "lang").value_or("");
  track.title = player.get_string(prefix + "title").value_or("");
  track.codec = player.get_string(prefix + "codec").value_or("");
  track.selected = player.get_flag(prefix + "selected");
  track.external = player.get_flag(prefix + "external");
  track.channels = player.get_i64(prefix + "demux-channel-count").value_or(0);
  track.width = player.get_i64(prefix + "demux-w").value_or(0);
  track.height = player.get_i64(prefix + "demux-h").value_or(0);
  track.bitrate = player.get_i64(prefix + "demux-bitrate").value_or(0);
  return track;
}

std::vector<Track> collect_tracks(BuiltinPlayer& player) {
  // The count is clamped to 0..kMaxTracks, so a negative or huge count reads no more than that.
  // Unreadable entries are skipped, so a track's place in the result may differ from its index.
  const int64_t count = std::clamp<int64_t>(player.get_i64("track-list/count").value_or(0), 0, kMaxTracks);
  std::vector<Track> tracks;
  for (int64_t index = 0; index < count; ++index) {
    if (std::optional<Track> track = read_track(player, index)) tracks.push_back(std::move(*track));
  }
  return tracks;
}

std::vector<Track> audio_tracks(const std::vector<Track>& tracks) {
  return copy_if(tracks, [](const Track& track) { return track.kind == "audio"; });
}

std::vector<Track> video_tracks(const std::vector<Track>& tracks) {
  // Only video tracks with a known height, the same ones label gives a size.
  return copy_if(tracks, [](const Track& track) { return track.kind == "video" && track.height > 0; });
}

std::vector<Track> subtitle_tracks(const std::vector<Track>& tracks) {
  return copy_if(tracks, [](const Track& track) { return track.kind == "sub"; });
}

// True with any audio track and no video track, whatever the video's height, unlike video_tracks.
bool audio_only(const std::vector<Track>& tracks) {
  const auto of_kind = [&](std::string_view kind) {
    return std::any_of(tracks.begin(), tracks.end(), [&](const Track& track) { return track.kind == kind; });
  };
  return of_kind("audio") && !of_kind("video");
}

std::vector<Track> tracks_of_kind(std::vector<Track> tracks, std::string_view kind) {
  // The list is taken by value and filtered in place.
  std::erase_if(tracks, [kind](const Track& track) { return track.kind != kind; });
  return tracks;
}

const Track* track_in_language(const std::vector<Track>& tracks, std::string_view kind, std::string_view lang) {
  // Returns a pointer into `tracks`, valid only while that vector is unchanged. The first match
  // wins, and the language is compared without ASCII case, so an empty lang matches tracks with an
  // empty lang.
  for (const Track& track : tracks) {
    if (track.kind == kind && equals_ignoring_ascii_case(track.lang, lang)) return &track;
  }
  return nullptr;
}

}  // namespace kerno

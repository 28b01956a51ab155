/*
 * Turns a player's properties, read through optional callbacks, into labelled rows for the stream
 * information window, in a fixed order: video, codec, bitrate, decoding, audio, buffer and dropped
 * frames.
 */
#include "app/stream_info.hpp"

#include <cmath>

#include "display/display.hpp"

namespace kerno {

std::vector<StreamInfoRow> stream_info_rows(const StreamProperties& properties,
                                            const std::optional<std::pair<int64_t, int64_t>>& video_size) {
  // A callback that is not set reads as an absent property.
  auto f64 = [&](std::string_view name) { return properties.f64 ? properties.f64(name) : std::nullopt; };
  auto i64 = [&](std::string_view name) { return properties.i64 ? properties.i64(name) : std::nullopt; };
  auto text = [&](std::string_view name) { return properties.text ? properties.text(name) : std::nullopt; };
  // NaN and infinities count as unreadable, so their rows are left out.
  auto finite = [](std::optional<double> value) { return value && std::isfinite(*value) ? value : std::nullopt; };

  std::vector<StreamInfoRow> rows;
  if (video_size) {
    // The estimated filter rate is preferred, and the container's rate is the fallback.
    std::optional<double> fps = finite(f64("estimated-vf-fps"));
    if (!fps) fps = finite(f64("container-fps"));
    // The size row appears only when the caller passes a size; a rate, when one is readable, is
    // appended with two decimals.
    std::string value = std::to_string(video_size->first) + "\u00D7" + std::to_string(video_size->second);
    if (fps) value += " @ " + fixed_decimals(*fps, 2) + " fps";
    rows.push_back({"Video", std::move(value)});
  }
  if (auto codec = text("video-codec"); codec && !codec->empty()) rows.push_back({"Codec", *codec});
  // Bits per second shown as megabits: 4500000 gives "4.50 Mb/s".
  if (auto bitrate = finite(f64("video-bitrate")))
    rows.push_back({"Bitrate", fixed_decimals(*bitrate / 1'000'000.0, 2) + " Mb/s"});
  const std::optional<std::string> hwdec = text("hwdec-current");
  // An absent value, an empty value and "no" all show as Software.
  rows.push_back({"Decoding", !hwdec || hwdec->empty() || *hwdec == "no" ? std::string("Software")
                                                                          : "Hardware (" + *hwdec + ")"});
  // The channel text is appended after a space; when it cannot be read, the value ends in that
  // space.
  if (auto audio = text("audio-codec-name"); audio && !audio->empty())
    rows.push_back({"Audio", *audio + " " + text("audio-params/channels").value_or("")});
  if (auto buffer = finite(f64("demuxer-cache-duration"))) rows.push_back({"Buffer", fixed_decimals(*buffer, 1) + " s"});
  // Negative counts are left out, so the cast to unsigned never wraps.
  if (auto dropped = i64("frame-drop-count"); dropped && *dropped >= 0)
    rows.push_back({"Dropped", counted(static_cast<uint64_t>(*dropped), "frame", "frames")});
  return rows;
}

}  // namespace kerno

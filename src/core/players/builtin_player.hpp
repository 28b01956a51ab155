#pragma once
// libmpv behind an interface, so playback logic runs in tests against a stand-in (the program passes `MpvPlayer`).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "players/player_events.hpp"
#include "players/video_picture.hpp"
#include "util/result.hpp"

namespace kerno {

class BuiltinPlayer {
 public:
  virtual ~BuiltinPlayer() = default;

  // Writes and commands report nothing.
  virtual void command(const std::vector<std::string>& words) = 0;
  virtual void set_property(std::string_view name, std::string_view value) = 0;
  virtual void set_pause(bool paused) = 0;
  virtual void set_volume(double volume) = 0;
  virtual void set_mute(bool on) = 0;
  virtual void seek_absolute(double seconds) = 0;
  virtual void seek_relative(double seconds) = 0;
  // Replaces what plays and unpauses; `start`: seconds in (a film resumed).
  // Until the new file's first picture the window shows black, or with
  // `keep_picture` the last picture shown (a reconnection's pause).
  virtual void load(std::string_view url, std::string_view title, std::optional<double> start,
                    bool keep_picture) = 0;
  // A command whose outcome matters: the player's reason when it failed.
  virtual Status run_command(const std::vector<std::string>& words) = 0;
  // The same without waiting; poll_events hands back a CommandDone with `id`.
  virtual void run_command_async(uint64_t id, const std::vector<std::string>& words) = 0;

  // Reads give nothing (or false) when the player refuses.
  virtual std::optional<double> get_f64(std::string_view name) = 0;
  virtual std::optional<int64_t> get_i64(std::string_view name) = 0;
  virtual bool get_flag(std::string_view name) = 0;
  virtual std::optional<std::string> get_string(std::string_view name) = 0;

  // The events queued since the last call, in arrival order; never waits.
  virtual std::vector<MpvEvent> poll_events() = 0;
  // A video frame was painted less than a second ago.
  virtual bool painted_recently() = 0;
  virtual uint64_t frame_count() = 0;
  // Between a load and the new file's first picture (black or the picture kept).
  virtual bool awaiting_picture() = 0;

  // Frees the video path (when the OpenGL context is current) and the core.
  virtual void shutdown(bool gl_context_current) = 0;

  // Its picture, for drawing; none for a player that draws no video.
  virtual const VideoPicture* picture() const { return nullptr; }
};

}  // namespace kerno

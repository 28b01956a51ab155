#pragma once
// The built-in player: libmpv loaded at run time, driven from the interface
// thread, its video drawn into the window's OpenGL framebuffer.
//
// How the window program uses it (frame/app_window.cpp, through MpvPlayer):
//   start, on a job thread: Mpv::start_core(MpvInit{volume, sub_scale}), then
//     on the interface thread (all later calls too), with the window's GL
//     context current: Mpv::attach(core, MpvHost{wake, gl_proc_address}),
//     `wake` asking the window for a frame.
//   each frame: poll_events() once, then the frame's reads and writes.
//   video: keep an MpvPaint from paint_callback(rect) alive until the frame
//     is rendered, add a draw callback that calls its paint() with the
//     command's clip rectangle, the framebuffer scale and size, and add
//     ImDrawCallback_ResetRenderState right after it (libmpv changes GL state).
//     The player screen does this through MpvPlayer's VideoPicture.
//   exit: shutdown(true) with the GL context still current, before the window
//     is destroyed.
// This header is free of libmpv, OpenGL and window-toolkit headers.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "players/player_events.hpp"
#include "players/video_picture.hpp"
#include "util/result.hpp"

namespace kerno {

// What the window gives the player.
struct MpvHost {
  // Asks the window for a repaint. Called from libmpv's own threads, so it
  // must do nothing else (glfwPostEmptyEvent is the model).
  std::function<void()> wake;
  // The OpenGL entry points of the window's context. Null: no video is drawn.
  void* (*gl_proc_address)(const char* name) = nullptr;
};

// A rectangle in window pixels as OpenGL counts them: from the bottom edge.
struct PixelRect {
  int left = 0, bottom = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

// `rect` in window pixels: edges scaled and rounded, clamped into the window.
PixelRect to_pixel_rect(const PointRect& rect, float pixels_per_point, int window_width, int window_height);

// Where libmpv is looked for, in order, and the name handed to the system's
// search when none of the files loads.
struct LibmpvSearch {
  std::vector<std::filesystem::path> files;
  std::string system_name;
};

// The program folder's libmpv (then its unversioned name), the data folder's.
LibmpvSearch libmpv_search(const std::optional<std::filesystem::path>& program_folder,
                           const std::filesystem::path& data_folder);

struct MpvInner;
class MpvPaint;

// A player core started without a window: libmpv loaded, the options set and
// the core initialised, but nothing tied to a window yet. Needs no GL context,
// so it may be started on any thread; `Mpv::attach` finishes it on the
// interface thread. A core dropped without `discard` is left running until
// the process ends.
class MpvCore {
 public:
  // The start values it was started with.
  const MpvInit& init() const { return init_; }
  // Destroys the core (a start that is not wanted after all).
  void discard();

 private:
  friend class Mpv;
  MpvCore(std::shared_ptr<MpvInner> inner, const MpvInit& init) : inner_(std::move(inner)), init_(init) {}
  std::shared_ptr<MpvInner> inner_;
  MpvInit init_;
};

// A shared handle to the one player core of the run. Copies share it; the
// last copy to go releases it (libmpv itself stays loaded for the process).
class Mpv {
 public:
  // Loads libmpv from the usual places (or `search`'s) and starts a player
  // core without a window, on any thread; or the sentence that says why there
  // is no built-in player. `attach` then adds the wakeup callback and the
  // render context on the interface thread with the window's GL context current.
  static Result<MpvCore> start_core(const MpvInit& init);
  static Result<MpvCore> start_core(const LibmpvSearch& search, const MpvInit& init);
  static Mpv attach(MpvCore core, MpvHost host);

  // Frees the render context (the GL context must be current), deletes the
  // framebuffer and texture when `gl_context_current`, and destroys the core.
  // Nothing is drawn afterwards.
  void shutdown(bool gl_context_current);

  // Writes and commands report nothing.
  void set_property(std::string_view name, std::string_view value) const;
  void set_volume(double volume) const;
  void set_mute(bool on) const;
  void set_pause(bool on) const;
  // One command as separate words; never parsed by libmpv as a line.
  void command(const std::vector<std::string>& words) const;
  // The same, for a command whose outcome matters: libmpv's error text when
  // it refused or failed (screenshots, subtitle files).
  Status run_command(const std::vector<std::string>& words) const;
  // The same without waiting: the outcome comes back from poll_events as a
  // CommandDone event carrying `id`. For commands that take long (a
  // screenshot waits for the video path, which the interface thread runs).
  void run_command_async(uint64_t id, const std::vector<std::string>& words) const;
  // Sets the title, opens `url` in place of what plays and unpauses; with
  // `start`, playback begins that many seconds in.
  void load(std::string_view url, std::string_view title, std::optional<double> start = std::nullopt) const;
  void seek_absolute(double seconds) const;
  void seek_relative(double seconds) const;

  // Reads give nothing (or false) when libmpv refuses.
  std::optional<double> get_f64(std::string_view name) const;
  std::optional<int64_t> get_i64(std::string_view name) const;
  bool get_flag(std::string_view name) const;
  std::optional<std::string> get_string(std::string_view name) const;

  // The events queued since the last call, in arrival order; never waits.
  std::vector<MpvEvent> poll_events() const;

  // A frame was painted less than a second ago.
  bool painted_recently() const;
  // New video frames rendered so far.
  uint64_t frame_count() const;
  // From a load until the loaded file's first picture: the video paints
  // nothing meanwhile, so the window shows black, never the file before.
  bool awaiting_picture() const;

  // A paint job for the video rectangle `rect` (points). It keeps the player
  // alive until it has painted or is dropped.
  MpvPaint paint_callback(const PointRect& rect) const;
  // Draws the current video frame into `rect`, clipped by the view's clip
  // rectangle. Runs with the window's GL context current.
  void render_frame(const PointRect& rect, const PaintView& view) const;

 private:
  explicit Mpv(std::shared_ptr<MpvInner> inner) : inner_(std::move(inner)) {}
  std::shared_ptr<MpvInner> inner_;
};

class MpvPaint final : public PicturePaint {
 public:
  MpvPaint(Mpv player, const PointRect& rect) : player_(std::move(player)), rect_(rect) {}
  void paint(const PaintView& view) const override { player_.render_frame(rect_, view); }

 private:
  Mpv player_;
  PointRect rect_;
};

// Texts and numbers in the forms libmpv is handed.
// A NUL-terminated copy without any NUL byte inside.
std::string to_cstring(std::string_view text);
// Whole number, an exact half rounded to the even neighbour: 72.5 -> "72".
std::string format_whole(double value);
// Exactly two decimals: 1.0 -> "1.00".
std::string format_two_decimals(double value);
// Shortest form that reads back the same, without exponent: 12.5 -> "12.5".
std::string format_command_number(double value);
// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string repair_utf8(std::string_view text);

// The sentences of a failed start (with kPlayerStartFailed).
std::string libmpv_not_found_message();
std::string missing_symbol_error(std::string_view symbol, std::string_view loader_text);

}  // namespace kerno

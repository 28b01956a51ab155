#pragma once
// libmpv loaded at run time, driven from the interface thread, its video drawn
// into the window's OpenGL framebuffer. start_core may run on a job thread;
// attach (GL context current) and every later call on the interface thread.
// Each frame: poll_events() once; keep an MpvPaint alive until the frame is
// rendered and follow it with ImDrawCallback_ResetRenderState (libmpv changes
// GL state). Exit: shutdown(true) before the window goes.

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

struct MpvHost {
  // Called from libmpv's own threads, so it must do nothing else
  // (glfwPostEmptyEvent is the model).
  std::function<void()> wake;
  // Null: no video is drawn.
  void* (*gl_proc_address)(const char* name) = nullptr;
};

// OpenGL counts from the bottom edge.
struct PixelRect {
  int left = 0, bottom = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

PixelRect to_pixel_rect(const PointRect& rect, float pixels_per_point, int window_width, int window_height);

// In order; `system_name` goes to the system's search when no file loads.
struct LibmpvSearch {
  std::vector<std::filesystem::path> files;
  std::string system_name;
};

LibmpvSearch libmpv_search(const std::optional<std::filesystem::path>& program_folder,
                           const std::filesystem::path& data_folder);

struct MpvInner;
class MpvPaint;

// libmpv loaded and the core initialised, nothing tied to a window yet: needs
// no GL context, so any thread may start it. A core dropped without `discard`
// is left running until the process ends.
class MpvCore {
 public:
  const MpvInit& init() const { return init_; }
  void discard();

 private:
  friend class Mpv;
  MpvCore(std::shared_ptr<MpvInner> inner, const MpvInit& init) : inner_(std::move(inner)), init_(init) {}
  std::shared_ptr<MpvInner> inner_;
  MpvInit init_;
};

// The one player core of the run; the last copy to go releases it (libmpv
// itself stays loaded for the process).
class Mpv {
 public:
  // Any thread; or the sentence that says why there is no built-in player.
  static Result<MpvCore> start_core(const MpvInit& init);
  static Result<MpvCore> start_core(const LibmpvSearch& search, const MpvInit& init);
  static Mpv attach(MpvCore core, MpvHost host);

  // The render context is freed only with the GL context current. Nothing is
  // drawn afterwards.
  void shutdown(bool gl_context_current);

  // Writes and commands report nothing.
  void set_property(std::string_view name, std::string_view value) const;
  void set_volume(double volume) const;
  void set_mute(bool on) const;
  void set_pause(bool on) const;
  // Separate words; never parsed by libmpv as a line.
  void command(const std::vector<std::string>& words) const;
  // libmpv's error text when it refused or failed.
  Status run_command(const std::vector<std::string>& words) const;
  // The outcome comes back from poll_events as a CommandDone carrying `id`. For
  // commands that take long (a screenshot waits for the video path, which the
  // interface thread runs).
  void run_command_async(uint64_t id, const std::vector<std::string>& words) const;
  // Unpauses; with `start`, playback begins that many seconds in. Until the
  // new file's first picture the window shows black, or with `keep_picture`
  // the last picture shown, if one was.
  void load(std::string_view url, std::string_view title, std::optional<double> start = std::nullopt,
            bool keep_picture = false) const;
  void seek_absolute(double seconds) const;
  void seek_relative(double seconds) const;

  // Reads give nothing (or false) when libmpv refuses.
  std::optional<double> get_f64(std::string_view name) const;
  std::optional<int64_t> get_i64(std::string_view name) const;
  bool get_flag(std::string_view name) const;
  std::optional<std::string> get_string(std::string_view name) const;

  // In arrival order; never waits.
  std::vector<MpvEvent> poll_events() const;

  bool painted_recently() const;
  uint64_t frame_count() const;
  bool awaiting_picture() const;

  // `rect` in points. Keeps the player alive until it has painted or is dropped.
  MpvPaint paint_callback(const PointRect& rect) const;
  // Runs with the window's GL context current.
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

// No NUL byte inside: libmpv would cut the text there.
std::string to_cstring(std::string_view text);
// An exact half rounds to the even neighbour: 72.5 -> "72".
std::string format_whole(double value);
std::string format_two_decimals(double value);
// Shortest form that reads back the same, without exponent.
std::string format_command_number(double value);
std::string repair_utf8(std::string_view text);

std::string libmpv_not_found_message();
std::string missing_symbol_error(std::string_view symbol, std::string_view loader_text);

}  // namespace kerno

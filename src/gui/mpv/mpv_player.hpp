/*
 * Adapts an Mpv object to the BuiltinPlayer interface by forwarding each player call unchanged to
 * the Mpv it owns. It also serves as its own VideoPicture, so the display asks picture() for
 * something to paint and gets a painter bound to that same Mpv. The Mpv is moved in at
 * construction and lives as long as the player. shutdown passes on whether the GL context is
 * current, which decides whether framebuffers can be deleted.
 */
#pragma once
// libmpv behind the application's player interface.

#include <memory>
#include <utility>

#include "mpv/mpv.hpp"
#include "players/builtin_player.hpp"

namespace kerno {

class MpvPlayer final : public BuiltinPlayer, private VideoPicture {
 public:
  explicit MpvPlayer(Mpv mpv) : mpv_(std::move(mpv)) {}

  void command(const std::vector<std::string>& words) override { mpv_.command(words); }
  void set_property(std::string_view name, std::string_view value) override { mpv_.set_property(name, value); }
  void set_pause(bool paused) override { mpv_.set_pause(paused); }
  void set_volume(double volume) override { mpv_.set_volume(volume); }
  void set_mute(bool on) override { mpv_.set_mute(on); }
  void seek_absolute(double seconds) override { mpv_.seek_absolute(seconds); }
  void seek_relative(double seconds) override { mpv_.seek_relative(seconds); }
  void load(std::string_view url, std::string_view title, std::optional<double> start, bool keep_picture) override {
    mpv_.load(url, title, start, keep_picture);
  }
  Status run_command(const std::vector<std::string>& words) override { return mpv_.run_command(words); }
  void run_command_async(uint64_t id, const std::vector<std::string>& words) override {
    mpv_.run_command_async(id, words);
  }
  std::optional<double> get_f64(std::string_view name) override { return mpv_.get_f64(name); }
  std::optional<int64_t> get_i64(std::string_view name) override { return mpv_.get_i64(name); }
  bool get_flag(std::string_view name) override { return mpv_.get_flag(name); }
  std::optional<std::string> get_string(std::string_view name) override { return mpv_.get_string(name); }
  std::vector<MpvEvent> poll_events() override { return mpv_.poll_events(); }
  bool painted_recently() override { return mpv_.painted_recently(); }
  uint64_t frame_count() override { return mpv_.frame_count(); }
  bool awaiting_picture() override { return mpv_.awaiting_picture(); }
  void shutdown(bool gl_context_current) override { mpv_.shutdown(gl_context_current); }

  // Hands out itself through the privately inherited VideoPicture, so paint_into is reachable only
  // through this pointer, never as a public member of the player.
  const VideoPicture* picture() const override { return this; }

 private:
  // Each call builds a fresh MpvPaint for this rectangle from Mpv::paint_callback; the caller owns
  // what is returned.
  std::unique_ptr<PicturePaint> paint_into(const PointRect& rect) const override {
    return std::make_unique<MpvPaint>(mpv_.paint_callback(rect));
  }

  Mpv mpv_;
};

}  // namespace kerno

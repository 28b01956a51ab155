// Properties, commands and the event queue of a running player.

#include <charconv>
#include <cstdio>
#include <utility>

#include "mpv/mpv_inner.hpp"
#include "text/utf8.hpp"

namespace kerno {

std::string to_cstring(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\0') out.push_back(c);
  }
  return out;
}

std::string format_whole(double value) {
  // printf rounds an exact half to the even neighbour.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", value);
  return buffer;
}

std::string format_two_decimals(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

std::string format_command_number(double value) {
  char buffer[400];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

std::string repair_utf8(std::string_view text) { return decode_utf8_lossy(text); }

void Mpv::set_property(std::string_view name, std::string_view value) const {
  if (inner_->handle == nullptr) return;
  inner_->api.set_property_string(inner_->handle, to_cstring(name).c_str(), to_cstring(value).c_str());
}

void Mpv::set_volume(double volume) const { set_property("volume", format_whole(volume)); }
void Mpv::set_mute(bool on) const { set_property("mute", on ? "yes" : "no"); }
void Mpv::set_pause(bool on) const { set_property("pause", on ? "yes" : "no"); }

namespace {

template <class Send>
int with_arguments(const std::vector<std::string>& words, Send send) {
  std::vector<std::string> storage;
  storage.reserve(words.size());
  for (const std::string& word : words) storage.push_back(to_cstring(word));
  std::vector<const char*> arguments;
  arguments.reserve(storage.size() + 1);
  for (const std::string& word : storage) arguments.push_back(word.c_str());
  arguments.push_back(nullptr);
  return send(arguments.data());
}

int run_mpv_command(const MpvInner& inner, const std::vector<std::string>& words) {
  if (inner.handle == nullptr) return -1;
  return with_arguments(words, [&](const char** arguments) { return inner.api.command(inner.handle, arguments); });
}

}  // namespace

void Mpv::command(const std::vector<std::string>& words) const { run_mpv_command(*inner_, words); }

Status Mpv::run_command(const std::vector<std::string>& words) const {
  if (inner_->handle == nullptr) return fail("the player has stopped");
  const int result = run_mpv_command(*inner_, words);
  if (result >= 0) return {};
  const char* text = inner_->api.error_string(result);
  return fail(repair_utf8(text != nullptr ? text : "unknown error"));
}

void Mpv::run_command_async(uint64_t id, const std::vector<std::string>& words) const {
  if (inner_->handle == nullptr) return;
  with_arguments(words, [&](const char** arguments) {
    return inner_->api.command_async(inner_->handle, id, arguments);
  });
}

void Mpv::load(std::string_view url, std::string_view title, std::optional<double> start, bool keep_picture) const {
  {
    std::lock_guard guard(inner_->render_mutex);
    RenderState& render = inner_->render;
    const bool picture_shown = (!render.hide_picture && render.fbo != 0) || render.keep_picture;
    render.keep_picture = keep_picture && picture_shown;
    render.hide_picture = true;
    render.picture_due = false;
  }
  inner_->loaded_entry_started = false;
  set_property("force-media-title", title);
  // The start option holds for every later file too: each load sets it.
  set_property("start", start ? format_command_number(*start) : "none");
  command({"loadfile", std::string(url), "replace"});
  // "replace" leaves the new file as the playlist's only entry; its id tells
  // the ends of earlier files apart from its own.
  inner_->loaded_entry_id = get_i64("playlist/0/id").value_or(0);
  inner_->loaded_entry_last = inner_->loaded_entry_id;
  set_property("pause", "no");
}

void Mpv::seek_absolute(double seconds) const {
  command({"seek", format_command_number(seconds), "absolute"});
}

void Mpv::seek_relative(double seconds) const {
  command({"seek", format_command_number(seconds), "relative"});
}

namespace {

template <class Value>
std::optional<Value> read_property(const MpvInner& inner, std::string_view name, mpv_format format) {
  Value value{};
  if (inner.handle == nullptr) return std::nullopt;
  if (inner.api.get_property(inner.handle, to_cstring(name).c_str(), format, &value) < 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> Mpv::get_f64(std::string_view name) const {
  return read_property<double>(*inner_, name, MPV_FORMAT_DOUBLE);
}

std::optional<int64_t> Mpv::get_i64(std::string_view name) const {
  return read_property<int64_t>(*inner_, name, MPV_FORMAT_INT64);
}

bool Mpv::get_flag(std::string_view name) const {
  return read_property<int>(*inner_, name, MPV_FORMAT_FLAG).value_or(0) != 0;
}

std::optional<std::string> Mpv::get_string(std::string_view name) const {
  if (inner_->handle == nullptr) return std::nullopt;
  char* text = inner_->api.get_property_string(inner_->handle, to_cstring(name).c_str());
  if (text == nullptr) return std::nullopt;
  std::string copy = repair_utf8(text);
  inner_->api.free(text);
  return copy;
}

namespace {

// A stream that ended or broke off leaves its last picture on screen until
// the next load says whether it stays (a reconnection) or goes.
void keep_last_picture(MpvInner& inner) {
  std::lock_guard guard(inner.render_mutex);
  RenderState& render = inner.render;
  if ((!render.hide_picture && render.fbo != 0) || render.keep_picture) render.keep_picture = true;
  render.hide_picture = true;
  render.picture_due = false;
}

}  // namespace

std::vector<MpvEvent> Mpv::poll_events() const {
  std::vector<MpvEvent> events;
  const MpvApi& api = inner_->api;
  if (inner_->handle == nullptr) return events;
  if (std::exchange(inner_->sound_failure_pending, false)) events.push_back({MpvEventKind::SoundFailed, {}});
  for (;;) {
    mpv_event* event = api.wait_event(inner_->handle, 0);
    if (event == nullptr || event->event_id == MPV_EVENT_NONE) break;
    switch (event->event_id) {
      case MPV_EVENT_START_FILE: {
        const auto* start = static_cast<const mpv_event_start_file*>(event->data);
        if (start != nullptr && inner_->is_loaded_entry(start->playlist_entry_id)) inner_->loaded_entry_started = true;
        events.push_back({MpvEventKind::Started, {}});
        break;
      }
      case MPV_EVENT_PLAYBACK_RESTART:
        // Also sent after seeks; only the first one of the loaded file ends
        // the black between two files.
        if (inner_->loaded_entry_started) {
          std::lock_guard guard(inner_->render_mutex);
          RenderState& render = inner_->render;
          if (render.keep_picture && render.hide_picture)
            render.picture_due = true;
          else
            render.hide_picture = false;
        }
        break;
      case MPV_EVENT_FILE_LOADED:
        // Before the loaded entry has started, an earlier file's (the start's
        // sound check, which a busy machine may still be playing): that one
        // must not open the session.
        if (inner_->loaded_entry_id == 0 || inner_->loaded_entry_started) events.push_back({MpvEventKind::Loaded, {}});
        break;
      case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event->data);
        if (end == nullptr) break;
        if (inner_->loaded_entry_id != 0) {
          // The end of an earlier file must not act on the one just loaded.
          if (!inner_->is_loaded_entry(end->playlist_entry_id)) break;
          if (end->reason == MPV_END_FILE_REASON_REDIRECT) {
            // The stream was a list: its entries stand for it now, so that their
            // end, or their failure (an entry the player refused), reaches the session.
            if (end->playlist_entry_id == inner_->loaded_entry_last && end->playlist_insert_id > 0 &&
                end->playlist_insert_num_entries > 0) {
              inner_->loaded_entry_id = end->playlist_insert_id;
              inner_->loaded_entry_last = end->playlist_insert_id + end->playlist_insert_num_entries - 1;
            }
            break;
          }
          if (end->playlist_entry_id != inner_->loaded_entry_last) break;
        }
        if (end->reason == MPV_END_FILE_REASON_EOF || end->reason == MPV_END_FILE_REASON_ERROR) keep_last_picture(*inner_);
        if (end->reason == MPV_END_FILE_REASON_EOF) {
          events.push_back({MpvEventKind::Ended, {}});
        } else if (end->reason == MPV_END_FILE_REASON_ERROR && end->error == MPV_ERROR_AO_INIT_FAILED) {
          // The file played to its end without sound: libmpv keeps the sound
          // output's failure as the file's error.
          events.push_back({MpvEventKind::SoundFailed, {}});
          events.push_back({MpvEventKind::Ended, {}});
        } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
          const char* text = api.error_string(end->error);
          events.push_back({MpvEventKind::Failed, repair_utf8(text != nullptr ? text : "")});
        }
        break;
      }
      case MPV_EVENT_COMMAND_REPLY: {
        std::string reason;
        if (event->error < 0) {
          const char* text = api.error_string(event->error);
          reason = repair_utf8(text != nullptr ? text : "unknown error");
        }
        events.push_back({MpvEventKind::CommandDone, std::move(reason), event->reply_userdata});
        break;
      }
      case MPV_EVENT_SHUTDOWN:
        // The core is going away: nothing more will come.
        return events;
      default:
        break;
    }
  }
  return events;
}

bool Mpv::painted_recently() const {
  std::lock_guard guard(inner_->last_paint_mutex);
  if (!inner_->last_paint) return false;
  auto elapsed = std::chrono::steady_clock::now() - *inner_->last_paint;
  return elapsed < std::chrono::seconds(1);
}

uint64_t Mpv::frame_count() const { return inner_->frames.load(); }

bool Mpv::awaiting_picture() const {
  std::lock_guard guard(inner_->render_mutex);
  return inner_->render.hide_picture;
}

}  // namespace kerno

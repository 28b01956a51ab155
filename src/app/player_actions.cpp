/*
 * Carries out the built-in player's actions for App: track and subtitle choice, subtitle size,
 * volume, speed, seeking, screenshots, the sleep timer, panels and the key handling that leads to
 * them all. Most methods return early without a player, then write a libmpv property or command
 * and mirror the value into `readings` or `store.settings`, saving the library when a choice
 * should outlive the session. Two flows finish later: the subtitle file chooser runs as a job
 * whose answer returns as a SubtitleFileChosen message, and each screenshot waits in
 * screenshots_in_flight_ under a command id until screenshot_done gets its reply. player_keys
 * gives the open channel list first claim on keys, then a focused text field, then the remaining
 * shortcuts.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/app.hpp"
#include "app/message_job.hpp"
#include "players/playback.hpp"
#include "players/screenshots.hpp"
#include "players/tracks.hpp"

namespace kerno {

namespace {

// Kept in ascending order: step_speed's loops depend on it, taking the last preset below the
// current speed or the first above it.
constexpr std::array<double, 7> kSpeedPresets = {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0};
// Seconds moved by each left/right press or repeat in a film.
constexpr double kSeekStep = 10.0;
// Volume units per whole step, so step_volume(+1) raises 40 to 45.
constexpr double kVolumeStep = 5.0;

}  // namespace

// Audio wraps around its list; subtitles go one past the last entry to Off, then start again at
// the first track.
void App::cycle_track(std::string_view kind) {
  if (!player) return;
  const bool subtitles = kind == "sub";
  std::vector<Track> list = tracks_of_kind(collect_tracks(*player), kind);
  if (list.empty()) {
    push_toast(subtitles ? "This stream has no subtitles" : "This stream has only one audio track", ToastKind::Info);
    return;
  }
  std::optional<size_t> selected;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].selected) {
      selected = i;
      break;
    }
  }
  if (!subtitles) {
    // Example: with three audio tracks and index 2 selected, next is (2 + 1) % 3 = 0; with none
    // marked selected it starts at 0.
    const size_t next = selected ? (*selected + 1) % list.size() : 0;
    set_audio_track(list[next]);
    push_toast("Audio: " + list[next].label(next), ToastKind::Info);
    return;
  }
  // Example: with two subtitle tracks and index 1 selected, next is 2, which is past the end, so
  // subtitles turn off; from Off, nothing is selected and next is 0.
  const size_t next = selected ? *selected + 1 : 0;
  if (next >= list.size()) {
    set_subtitle_track(std::nullopt);
    push_toast("Subtitles: Off", ToastKind::Info);
    return;
  }
  set_subtitle_track(list[next]);
  push_toast("Subtitles: " + list[next].label(next), ToastKind::Info);
}

// The track's language becomes the preferred audio language, saved only when the track names one;
// refresh_tracks then rereads the list so its selected marks follow the new choice.
void App::set_audio_track(const Track& track) {
  if (!player) return;
  player->set_property("aid", std::to_string(track.id));
  if (!track.lang.empty()) {
    store.settings.audio_lang = track.lang;
    save_library();
  }
  refresh_tracks();
}

// Both branches change subs_off, so the library is saved either way; a track without a language
// keeps the earlier preferred subtitle language.
void App::set_subtitle_track(const std::optional<Track>& track) {
  if (!player) return;
  if (track) {
    player->set_property("sid", std::to_string(track->id));
    store.settings.subs_off = false;
    if (!track->lang.empty()) store.settings.sub_lang = track->lang;
  } else {
    player->set_property("sid", "no");
    store.settings.subs_off = true;
  }
  save_library();
  refresh_tracks();
}

void App::set_subtitle_scale(double scale, SaveTiming save) {
  if (!std::isfinite(scale)) return;
  const double clamped = std::clamp(scale, Settings::kMinSubScale, Settings::kMaxSubScale);
  store.settings.sub_scale = clamped;
  if (player) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", clamped);
    player->set_property("sub-scale", buffer);
  }
  if (save == SaveTiming::Now) save_library();
}

void App::load_subtitle_file() {
  // subtitle_chooser_open stops a second chooser from opening while one is already waiting for an
  // answer.
  if (!player || subtitle_chooser_open) return;
  subtitle_chooser_open = true;
  platform::FileChoice choice;
  choice.title = "Choose a subtitle file";
  choice.filter_name = "Subtitles";
  choice.extensions = {"srt", "ass", "ssa", "vtt", "sub"};
  // The chooser runs as a job; the Cancelled answer given as the last argument is start_job's
  // fallback message.
  start_job(
      env_, tx_, JobKind::FileChooser,
      [choose = env_.choose_file, choice]() -> AppMsg { return msg::SubtitleFileChosen{choose(choice)}; },
      msg::SubtitleFileChosen{platform::ChooserAnswer{platform::ChooserOutcome::Cancelled, {}}});
}

void App::on(msg::SubtitleFileChosen& message) {
  // Cleared before looking at the outcome, so every answer allows the chooser to open again.
  subtitle_chooser_open = false;
  const platform::ChooserAnswer& answer = message.answer;
  if (answer.outcome == platform::ChooserOutcome::Unavailable) {
    push_toast(std::string(platform::kNoFileChooser) + " Install zenity or kdialog to load a subtitle file.",
               ToastKind::Info);
    return;
  }
  // Cancelled, or the stream was closed while the chooser was open.
  if (answer.outcome != platform::ChooserOutcome::Chosen || !player || !now_playing) return;
  // "cached" selects the file's track when it was added before, rather than
  // listing the same file twice.
  Status added = player->run_command({"sub-add", answer.path.string(), "cached"});
  if (!added.ok()) {
    push_toast("Couldn't load the subtitle file: " + added.error(), ToastKind::Error);
    return;
  }
  // A newly loaded file turns subtitles on in the settings as well.
  store.settings.subs_off = false;
  save_library();
  refresh_tracks();
  push_toast("Subtitle file loaded", ToastKind::Success);
}

// Adds `step` to the property's current value; when it can't be read or isn't finite, the result
// is just `step`. Example: audio-delay 0.1 with step 0.05 is sent as "0.150".
void App::adjust_player_property(std::string_view name, double step) {
  if (!player) return;
  std::optional<double> current = player->get_f64(name);
  double value = current && std::isfinite(*current) ? *current + step : step;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  player->set_property(name, buffer);
}

void App::set_speed(double speed) {
  // NaN is refused; infinities are clamped to the 0.25 or 4.0 ends like any other value.
  if (!player || std::isnan(speed)) return;
  const std::string text = format_speed(std::clamp(speed, 0.25, 4.0));
  player->set_property("speed", text);
  update_toast("Speed ", "Speed " + text + "×", ToastKind::Info);
}

// The 0.01 margin stops a speed read back as 1.2499 from counting as below 1.25. Example: at 1.3,
// down picks 1.25 and up picks 1.5; at 2.0, up finds nothing and the speed is left alone.
void App::step_speed(int direction) {
  // Without a player or a usable reading, steps go from normal speed.
  double current = 1.0;
  if (player) {
    std::optional<double> read = player->get_f64("speed");
    if (read && std::isfinite(*read)) current = *read;
  }
  std::optional<double> next;
  if (direction < 0) {
    for (double preset : kSpeedPresets) {
      if (preset < current - 0.01) next = preset;
    }
  } else {
    for (double preset : kSpeedPresets) {
      if (preset > current + 0.01) {
        next = preset;
        break;
      }
    }
  }
  if (next) set_speed(*next);
}

// The deadline is in gui_time seconds: 30 minutes gives gui_time + 1800. Turning the timer off
// clears only the deadline, not sleep_minutes.
void App::set_sleep_timer(std::optional<uint32_t> minutes) {
  if (minutes) {
    sleep_deadline = gui_time + static_cast<double>(*minutes) * 60.0;
    sleep_minutes = *minutes;
    push_toast("Sleep timer: pausing in " + std::to_string(*minutes) + " minutes", ToastKind::Info);
  } else {
    sleep_deadline.reset();
    push_toast("Sleep timer off", ToastKind::Info);
  }
}

// Returns why nothing can be captured, or nullopt when a screenshot can be taken; the
// no-picture-yet case is tested before audio-only.
std::optional<std::string_view> nothing_to_capture(const std::optional<NowPlaying>& session,
                                                   const PlayerReadings& readings) {
  // Before the new stream's first picture the player still holds the last
  // one, which is not on screen: saving it would name another channel's picture.
  if (!session || session->status.state != PlaybackState::Playing || readings.awaiting_picture)
    return kNothingToCapture;
  if (readings.audio_only) return kNoPictureToCapture;
  return std::nullopt;
}

void App::take_screenshot() {
  if (!player) return;
  if (const std::optional<std::string_view> why = nothing_to_capture(now_playing, readings)) {
    push_toast(std::string(*why), ToastKind::Info);
    return;
  }
  const std::filesystem::path folder = screenshot_folder();
  const std::string title(now_playing->item.name());
  std::vector<std::filesystem::path> reserved;
  // Paths still waiting for their reply have no file yet, so they are passed as reserved to keep
  // two quick screenshots from getting the same name.
  for (const auto& [id, waiting] : screenshots_in_flight_) reserved.push_back(waiting);
  const std::filesystem::path path =
      free_screenshot_path(folder, title, screenshot_time_stamp(env_.clock->unix_seconds()), reserved);
  // libmpv takes the picture from the video path, which this thread runs:
  // waiting here would hold up the frames it needs.
  const uint64_t id = ++last_command_id_;
  // The id links the asynchronous reply back to this path in screenshot_done.
  screenshots_in_flight_[id] = path;
  player->run_command_async(id, {"screenshot-to-file", path.string(), "video"});
}

// Replies whose id isn't waiting here are ignored. A reply without a message still fails when no
// regular file exists at the path.
void App::screenshot_done(const MpvEvent& reply) {
  const auto found = screenshots_in_flight_.find(reply.command);
  if (found == screenshots_in_flight_.end()) return;
  const std::filesystem::path path = std::move(found->second);
  screenshots_in_flight_.erase(found);
  std::string failure = reply.message;
  std::error_code error;
  if (failure.empty() && !std::filesystem::is_regular_file(path, error)) failure = "no file was written";
  if (!failure.empty()) {
    push_toast("Couldn't save the screenshot: " + failure, ToastKind::Error);
    return;
  }
  push_toast("Screenshot saved to " + shown_folder(path.parent_path()), ToastKind::Success);
}

void App::set_aspect(AspectMode mode) {
  aspect = mode;
  apply_aspect();
}

// Non-finite values are ignored. Raising the volume above 0 while muted also unmutes; readings and
// settings are updated even without a player.
void App::set_player_volume(double volume, SaveTiming save) {
  if (!std::isfinite(volume)) return;
  const double value = std::clamp(volume, Settings::kMinVolume, Settings::kMaxVolume);
  readings.volume = value;
  store.settings.volume = value;
  if (player) {
    player->set_volume(value);
    if (value > 0 && readings.muted) {
      player->set_mute(false);
      readings.muted = false;
    }
  }
  if (save == SaveTiming::Now) save_library();
}

void App::toggle_pause() {
  if (!player || !now_playing) return;
  // Pausing is only allowed while opening or playing. readings.paused is flipped first and then
  // sent, so the local reading decides the new state.
  if (now_playing->status.state != PlaybackState::Opening && now_playing->status.state != PlaybackState::Playing)
    return;
  readings.paused = !readings.paused;
  player->set_pause(readings.paused);
}

void App::toggle_mute() {
  if (!player) return;
  readings.muted = !readings.muted;
  player->set_mute(readings.muted);
}

void App::seek_by(double seconds) {
  if (!player) return;
  player->seek_relative(seconds);
  // The shown position moves at once, floored at zero: at 4 s a seek of -10 shows 0.
  readings.position = std::max(0.0, readings.position + seconds);
}

void App::toggle_fullscreen() {
  fullscreen = !fullscreen;
  (fullscreen ? window_requests.enter_fullscreen : window_requests.leave_fullscreen) = true;
}

// Leaving the channel list clears its search and cursor, so it opens fresh next time.
void App::show_panel(std::optional<OverlayPanel> panel) {
  if (overlay == OverlayPanel::Channels && panel != OverlayPanel::Channels) {
    channel_search.clear();
    channel_cursor.reset();
  }
  overlay = panel;
}

void App::set_channel_search(std::string text) {
  // Setting the same text again keeps the row the cursor is on.
  if (text == channel_search) return;
  channel_search = std::move(text);
  // Other rows: Enter plays the first of them until ↑/↓ choose another.
  channel_cursor.reset();
}

// Returns true when the open channel list used the keys, so player_keys stops there. The
// volume-down key moves down the list (+1) and volume-up moves up (-1).
bool App::channel_list_keys(const PlayerKeys& keys) {
  // Only for a live item with the channel list open.
  if (overlay != OverlayPanel::Channels || !now_playing || now_playing->item.kind() != ItemKind::Live) return false;
  const ItemList rows = player_channel_rows();
  const int step = (keys.volume_down != KeyStroke::None ? 1 : 0) - (keys.volume_up != KeyStroke::None ? 1 : 0);
  if (step != 0 && !rows->empty()) {
    std::optional<size_t> from = chosen_channel_row();
    if (!from) {
      // Without a search the list is seen around the playing channel: ↑/↓ go on from there.
      const std::string_view playing = now_playing->item.key();
      const std::vector<Item>& items = catalog->live.items;
      const auto found = std::find_if(rows->begin(), rows->end(), [&](ItemIndex index) {
        return index < items.size() && items[index].key() == playing;
      });
      if (found != rows->end()) from = static_cast<size_t>(found - rows->begin());
    }
    if (!from)
      channel_cursor = 0;
    else
      channel_cursor = step > 0 ? std::min(*from + 1, rows->size() - 1) : (*from > 0 ? *from - 1 : 0);
  }
  if (keys.enter) {
    if (const std::optional<size_t> row = chosen_channel_row()) {
      const ItemIndex index = (*rows)[*row];
      // Enter plays the chosen row unless it is the channel already playing; the index is checked
      // against the catalog first.
      if (index < catalog->live.items.size() && catalog->live.items[index].key() != now_playing->item.key())
        play_channel(index);
    }
  }
  // Escape empties the search first; the list closes on the next.
  if (keys.escape && !channel_search.empty()) {
    set_channel_search(std::string());
    return true;
  }
  // An Escape with an empty search returns false here, so player_keys goes on to close the panel.
  return step != 0 || keys.enter;
}

void App::step_volume(double steps) {
  // Fractional steps come from smooth wheels: 0.4 steps move the volume by 2.
  if (!std::isfinite(steps) || steps == 0.0) return;
  set_player_volume(readings.volume + steps * kVolumeStep);
}

void App::lift_subtitles(double lift, double screen_height) {
  if (!player) return;
  const int64_t position = subtitle_position(lift, screen_height);
  // subtitle_position_ remembers the last value sent, so an unchanged position isn't written
  // again.
  if (subtitle_position_ == position) return;
  subtitle_position_ = position;
  player->set_property("sub-pos", std::to_string(position));
}

void App::keep_subtitles_left_of(double right_room, double screen_width) {
  if (!player) return;
  std::string margin = picture_right_margin(right_room, screen_width);
  // picture_right_margin_ likewise skips repeated writes; a margin of "0" means no side panel
  // covers the picture.
  if (picture_right_margin_ == margin) return;
  // Subtitles otherwise may use the room beside the picture.
  player->set_property("sub-use-margins", margin == "0" ? "yes" : "no");
  player->set_property("video-margin-ratio-right", margin);
  picture_right_margin_ = std::move(margin);
}

void App::player_keys(const PlayerKeys& keys) {
  if (!now_playing) return;
  if (keys.activity) last_activity = gui_time;
  // The open channel list takes ↑/↓, Enter and a first Escape, also from its search field.
  if (channel_list_keys(keys)) return;
  // A focused text field takes all the remaining shortcut keys; only Escape acts, closing the
  // panel.
  if (keys.text_focus) {
    // The window takes the focus away from the field.
    if (keys.escape) show_panel(std::nullopt);
    return;
  }
  // On a live stream speed keys do nothing and left/right change the channel instead of seeking.
  const bool live = now_playing->item.kind() == ItemKind::Live;
  if (keys.cycle_subtitles) cycle_track("sub");
  if (keys.cycle_audio) cycle_track("audio");
  if (keys.screenshot) take_screenshot();
  if (keys.toggle_stats) show_stats = !show_stats;
  if (keys.toggle_channels && live)
    show_panel(overlay == OverlayPanel::Channels ? std::nullopt : std::optional(OverlayPanel::Channels));
  if (!live && keys.slower) step_speed(-1);
  if (!live && keys.faster) step_speed(+1);
  if (keys.pause) toggle_pause();
  if (keys.fullscreen) toggle_fullscreen();
  // The volume and a film's position keep stepping while their key is held;
  // a channel changes once per press.
  if (keys.volume_up != KeyStroke::None) step_volume(+1);
  if (keys.volume_down != KeyStroke::None) step_volume(-1);
  if (keys.mute) toggle_mute();
  const KeyStroke back = keys.left, forward = keys.right;
  if (live) {
    if (back == KeyStroke::Press) step_channel(-1);
    if (forward == KeyStroke::Press) step_channel(+1);
  } else {
    if (back != KeyStroke::None) seek_by(-kSeekStep);
    if (forward != KeyStroke::None) seek_by(kSeekStep);
  }
  // Page keys change the channel in every kind of stream.
  if (keys.page_up || keys.page_down) step_channel(keys.page_up ? -1 : +1);
  // Escape closes an open panel first, then leaves fullscreen, and only then leaves the player
  // view.
  if (keys.escape) {
    if (overlay) {
      show_panel(std::nullopt);
    } else if (fullscreen) {
      fullscreen = false;
      window_requests.leave_fullscreen = true;
    } else {
      leave_player_view();
    }
  }
}

}  // namespace kerno

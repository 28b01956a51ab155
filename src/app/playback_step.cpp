// The per-frame playback step: the player's events applied to the session,
// the HLS fall-back, live reconnection, the sleep timer, the readings, the
// track list and the stalled-picture watchdog. Interface thread only.

#include <cmath>
#include <utility>

#include "app/app.hpp"
#include "players/playback.hpp"
#include "players/tracks.hpp"

namespace kerno {

namespace {

constexpr uint64_t kTrackRefreshFrames = 30;

}  // namespace

void App::playback_step() {
  std::vector<MpvEvent> events = player->poll_events();
  // A command's outcome counts whatever became of the session.
  for (const MpvEvent& event : events) {
    if (event.kind == MpvEventKind::CommandDone) screenshot_done(event);
  }
  if (now_playing) {
    for (const MpvEvent& event : events) {
      // An event may end the session's use of the player; the rest are stale then.
      if (!now_playing || !player) break;
      apply_player_event(event);
    }
  }
  if (!now_playing || !player) return;

  if (sleep_deadline && gui_time >= *sleep_deadline) {
    sleep_deadline.reset();
    player->set_pause(true);
    readings.paused = true;
    if (fullscreen) {
      fullscreen = false;
      window_requests.leave_fullscreen = true;
    }
    push_toast("Sleep timer: playback paused", ToastKind::Info);
  }

  if (frame_number % kTrackRefreshFrames == 0 || tracks.empty() || overlay) refresh_tracks();
  read_player();
  watch_for_stalls();
}

void App::apply_player_event(const MpvEvent& event) {
  NowPlaying& session = *now_playing;
  switch (event.kind) {
    case MpvEventKind::Started:
    case MpvEventKind::CommandDone:
      break;
    case MpvEventKind::Loaded:
      session.status = {PlaybackState::Playing, {}};
      session.fallback_url.reset();
      on_file_loaded();
      break;
    case MpvEventKind::Ended:
      if (session.item.kind() != ItemKind::Live) {
        session.status = {PlaybackState::Finished, {}};
      } else if (session.reconnect_attempts < kMaxReconnectAttempts) {
        ++session.reconnect_attempts;
        session.status = {PlaybackState::Opening, {}};
        session.progress_mark.reset();
        player->load(session.url, session.item.name());
      } else {
        session.status = {PlaybackState::Failed, kChannelStoppedMessage};
      }
      break;
    case MpvEventKind::Failed:
      if (session.fallback_url) {
        // The HLS form failed: the stream's own address, silently, and never
        // the HLS form again for this server during the run.
        std::string own = std::move(*session.fallback_url);
        session.fallback_url.reset();
        hls_failed_hosts.insert(stream_host(own));
        session.url = std::move(own);
        session.progress_mark.reset();
        player->load(session.url, session.item.name());
      } else {
        session.status = {PlaybackState::Failed, event.message};
      }
      break;
  }
}

void App::on_file_loaded() {
  std::vector<Track> list = collect_tracks(*player);
  const Settings& settings = store.settings;
  if (settings.subs_off) {
    player->set_property("sid", "no");
  } else if (!settings.sub_lang.empty()) {
    if (const Track* track = track_in_language(list, "sub", settings.sub_lang)) {
      player->set_property("sid", std::to_string(track->id));
    }
  }
  if (!settings.audio_lang.empty()) {
    if (const Track* track = track_in_language(list, "audio", settings.audio_lang)) {
      player->set_property("aid", std::to_string(track->id));
    }
  }
  tracks = std::move(list);
  apply_aspect();
}

void App::apply_aspect() {
  if (!player) return;
  const AspectProperties properties = aspect_properties(aspect);
  player->set_property("video-aspect-override", properties.aspect_override);
  player->set_property("panscan", properties.panscan);
  player->set_property("keepaspect", properties.keepaspect);
}

void App::refresh_tracks() {
  if (player) tracks = collect_tracks(*player);
}

void App::read_player() {
  BuiltinPlayer& mpv = *player;
  readings.position = player_seconds(mpv.get_f64("time-pos"));
  readings.duration = player_seconds(mpv.get_f64("duration"));
  readings.paused = mpv.get_flag("pause");
  readings.muted = mpv.get_flag("mute");
  if (std::optional<double> volume = mpv.get_f64("volume"); volume && std::isfinite(*volume)) {
    readings.volume = std::clamp(*volume, Settings::kMinVolume, Settings::kMaxVolume);
  }
  readings.speed = mpv.get_f64("speed").value_or(1.0);
  readings.audio_delay = mpv.get_f64("audio-delay").value_or(0.0);
  readings.subtitle_delay = mpv.get_f64("sub-delay").value_or(0.0);
  readings.buffering = mpv.get_flag("paused-for-cache");
  readings.awaiting_picture = mpv.awaiting_picture();
  readings.cache_percent = mpv.get_i64("cache-buffering-state").value_or(0);
  std::optional<int64_t> width = mpv.get_i64("video-params/w");
  std::optional<int64_t> height = mpv.get_i64("video-params/h");
  readings.video_size.reset();
  if (width && height) readings.video_size = std::make_pair(*width, *height);
  readings.stream_info.clear();
  if (show_stats) {
    const StreamProperties properties{[&](std::string_view name) { return mpv.get_f64(name); },
                                      [&](std::string_view name) { return mpv.get_i64(name); },
                                      [&](std::string_view name) { return mpv.get_string(name); }};
    readings.stream_info = stream_info_rows(properties, readings.video_size);
  }

  // Playback that runs on earns back a live channel's reconnections, also
  // without pictures: a radio channel's drop-outs hours apart never add up.
  NowPlaying& session = *now_playing;
  if (session.status.state == PlaybackState::Playing && !readings.paused) {
    if (!session.progress_mark || readings.position < *session.progress_mark) {
      session.progress_mark = readings.position;
    } else if (readings.position - *session.progress_mark >= kReconnectEarnBackSeconds) {
      session.reconnect_attempts = 0;
    }
  }
}

void App::watch_for_stalls() {
  NowPlaying& session = *now_playing;
  StallView view;
  view.watched = session.item.kind() == ItemKind::Live && session.status.state == PlaybackState::Playing &&
                 !readings.paused && !readings.buffering && readings.video_size.has_value();
  view.frames = player->frame_count();
  view.now = gui_time;
  view.position = readings.position;
  if (view.watched) view.painted = player->painted_recently();

  switch (stall_verdict(stall_snapshot, view)) {
    case StallVerdict::Keep:
      return;
    case StallVerdict::EarnBack:
      session.reconnect_attempts = 0;
      [[fallthrough]];
    case StallVerdict::Retake:
      stall_snapshot = {view.frames, view.now, view.position};
      return;
    case StallVerdict::Reload:
      stall_snapshot.at = view.now;
      stall_snapshot.position = 0.0;
      session.status = {PlaybackState::Opening, {}};
      session.progress_mark.reset();
      player->load(session.url, session.item.name());
      return;
  }
}

}  // namespace kerno

// The per-frame playback step. Interface thread only.

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/app.hpp"
#include "app/message_job.hpp"
#include "players/playback.hpp"
#include "players/tracks.hpp"

namespace kerno {

namespace {

constexpr uint64_t kTrackRefreshFrames = 30;

}  // namespace

void App::playback_step() {
  std::vector<MpvEvent> events = player->poll_events();
  // A command's outcome and the sound output count whatever became of the session.
  for (const MpvEvent& event : events) {
    if (event.kind == MpvEventKind::CommandDone) screenshot_done(event);
    if (event.kind == MpvEventKind::SoundFailed) sound_output_failed();
  }
  if (now_playing) {
    for (const MpvEvent& event : events) {
      // An event may end the session's use of the player; the rest are stale then.
      if (!now_playing || !player) break;
      apply_player_event(event);
    }
  }
  if (!now_playing || !player) return;

  if (now_playing->reconnect_at && gui_time >= *now_playing->reconnect_at) reload_session();
  // A load that neither opens nor fails (a server that answers a byte at a
  // time) ends after its own limit; one that played before ends as a break.
  if (load_overdue(*now_playing)) {
    if (now_playing->opened || now_playing->broken_since) {
      give_up_reconnecting();
    } else {
      player->command({"stop"});
      stream_let_go();
      fail_playback(kNeverStartedDetail);
    }
  }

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
  const bool live = session.item.kind() == ItemKind::Live;
  switch (event.kind) {
    case MpvEventKind::Started:
    case MpvEventKind::CommandDone:
    case MpvEventKind::SoundFailed:
      break;
    case MpvEventKind::Loaded:
      session.status = {PlaybackState::Playing, {}};
      session.opened = true;
      session.loading_since.reset();
      if (!session.watching_since) session.watching_since = gui_time;
      on_file_loaded();
      break;
    case MpvEventKind::Ended:
      if (live) {
        if (!reconnect(false)) session.status = {PlaybackState::Failed, channel_stopped_detail(session.url)};
      } else if (film_really_ended(session)) {
        session.status = {PlaybackState::Finished, {}};
      } else {
        session.resume_at = film_position_reached(session);
        if (!reconnect(false)) film_connection_lost();
      }
      break;
    case MpvEventKind::Failed:
      if (session.fallback_url && session.status.state == PlaybackState::Opening) {
        // A load of the HLS form failed, the first or a reconnection's: the
        // stream's own address, silently, and never the HLS form again for
        // this server during the run.
        std::string own = std::move(*session.fallback_url);
        session.fallback_url.reset();
        hls_failed_hosts.insert(stream_host(own));
        session.url = std::move(own);
        session.progress_mark.reset();
        load_session_stream();
      } else if (session.opened) {
        // A stream that played and then fails is a provider gone for a moment:
        // tried again. One that never opened fails at once, with its reason.
        if (live) {
          if (!reconnect(false)) fail_playback(event.message);
        } else {
          session.resume_at = film_position_reached(session);
          if (!reconnect(false)) film_connection_lost();
        }
      } else if (session.lost_before) {
        // Tried again while the server is still away: still the lost
        // connection, and a film still stopped where it was.
        session.status = *session.lost_before;
      } else {
        fail_playback(event.message);
      }
      break;
  }
}

double ReconnectPolicy::pause_before(uint32_t attempt) const {
  double pause = first_pause;
  for (uint32_t i = 0; i < attempt && pause < longest_pause; ++i) pause *= 2.0;
  return std::min(pause, longest_pause);
}

std::optional<double> reconnecting_seconds(const NowPlaying& session, double now) {
  if (!session.broken_since || session.status.state != PlaybackState::Opening) return std::nullopt;
  return std::max(now - *session.broken_since, 0.0);
}

bool App::reconnect(bool at_once) {
  NowPlaying& session = *now_playing;
  if (!session.broken_since) session.broken_since = gui_time;
  if (gui_time - *session.broken_since >= reconnect_policy.give_up_after) return false;
  const double pause = reconnect_policy.pause_before(session.reconnect_attempts);
  ++session.reconnect_attempts;
  session.status = {PlaybackState::Opening, {}};
  session.reconnecting = true;
  session.progress_mark.reset();
  session.position_seen.reset();
  if (at_once) {
    reload_session();
  } else {
    session.reconnect_at = gui_time + pause;
  }
  return true;
}

bool App::load_overdue(const NowPlaying& session) const {
  return session.status.state == PlaybackState::Opening && !session.reconnect_at && session.loading_since &&
         gui_time - *session.loading_since >= reconnect_policy.open_limit;
}

void App::give_up_reconnecting() {
  NowPlaying& session = *now_playing;
  if (player) player->command({"stop"});
  stream_let_go();
  if (session.item.kind() == ItemKind::Live) {
    session.status = {PlaybackState::Failed, channel_stopped_detail(session.url)};
    session.reconnect_at.reset();
  } else {
    film_connection_lost();
  }
}

void App::reload_session() {
  NowPlaying& session = *now_playing;
  session.reconnect_at.reset();
  load_session_stream();
}

void App::fail_playback(std::string reason) {
  NowPlaying& session = *now_playing;
  session.status = {PlaybackState::Failed, player_failure_detail(reason, session.url)};
  session.reconnect_at.reset();
  if (!can_check_address(session.url)) return;
  session.address_look = AddressLook::Running;
  start_job(
      env_, tx_, JobKind::AddressCheck,
      [check = env_.check_address, url = session.url, number = session.number,
       cancelled = session.look_cancelled]() -> AppMsg {
        const AddressCheck found = check(url, kStreamUserAgent, cancelled.get());
        return msg::AddressChecked{number, stream_failure_cause(url, found), leads_away(found)};
      },
      msg::AddressChecked{session.number, std::nullopt});
}

void App::refuse_session(std::string sentence) {
  NowPlaying& session = *now_playing;
  if (player) player->command({"stop"});
  session.fallback_url.reset();
  session.reconnect_at.reset();
  session.reconnecting = false;
  session.status = {PlaybackState::Failed, std::move(sentence), true};
}

// The fault is the lost connection, whatever the last try's error was, and no
// look at the address replaces it.
void App::film_connection_lost() {
  NowPlaying& session = *now_playing;
  session.status = {PlaybackState::Failed, kFilmBrokeOffMessage, false, true};
  session.reconnect_at.reset();
}

void App::on(msg::AddressChecked& message) {
  if (!now_playing || now_playing->number != message.session) return;
  now_playing->address_look = AddressLook::Done;
  if (!message.cause || now_playing->status.state != PlaybackState::Failed) return;
  now_playing->status.message = std::move(*message.cause);
  now_playing->status.refused = message.refused;
}

double film_position_reached(const NowPlaying& session) {
  return session.position_seen.value_or(session.resume_at.value_or(0.0));
}

bool film_really_ended(const NowPlaying& session) {
  const double reached = film_position_reached(session);
  const double duration = session.duration_seen;
  if (!(duration > 0.0)) return true;  // nothing to fall short of: a clean end is the end
  return reached >= duration - kFilmEndSlackSeconds;
}

void App::sound_output_failed() {
  if (player) player->set_property("ao", "null");
  playing_without_sound = true;
  if (now_playing) tell_no_sound();
}

void App::tell_no_sound() {
  if (no_sound_told_) return;
  no_sound_told_ = true;
  push_toast(kNoSoundMessage, ToastKind::Info);
}

double watched_seconds(const NowPlaying& session, double now) {
  if (!session.watching_since) return 0.0;
  const double seconds = now - *session.watching_since;
  return seconds > 0.0 ? seconds : 0.0;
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
  const std::optional<double> position = mpv.get_f64("time-pos");
  const std::optional<double> duration = mpv.get_f64("duration");
  readings.position = player_seconds(position);
  readings.duration = player_seconds(duration);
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
  readings.audio_only = audio_only(tracks);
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

  // Playback that runs on earns back a stream's reconnections, also
  // without pictures: a radio channel's drop-outs hours apart never add up.
  NowPlaying& session = *now_playing;
  if (session.status.state == PlaybackState::Playing) {
    if (position) session.position_seen = readings.position;
    if (duration && readings.duration > 0.0) session.duration_seen = readings.duration;
  }
  if (session.status.state == PlaybackState::Playing && !readings.paused) {
    if (!session.progress_mark || readings.position < *session.progress_mark) {
      session.progress_mark = readings.position;
    } else if (readings.position - *session.progress_mark >= kReconnectEarnBackSeconds) {
      session.reconnect_attempts = 0;
      session.broken_since.reset();  // a later break starts the policy afresh
    }
  }
}

void App::watch_for_stalls() {
  NowPlaying& session = *now_playing;
  StallView view;
  view.live_playing = session.item.kind() == ItemKind::Live && session.status.state == PlaybackState::Playing;
  view.paused = readings.paused;
  view.buffering = readings.buffering;
  view.has_video = readings.video_size.has_value();
  view.frames = player->frame_count();
  view.now = gui_time;
  view.position = readings.position;
  if (view.live_playing && !view.paused) view.painted = player->painted_recently();

  const StallCheck check = stall_verdict(stall_snapshot, view);
  stall_snapshot = check.next;
  switch (check.verdict) {
    case StallVerdict::Fine:
      return;
    case StallVerdict::EarnBack:
      // New pictures start the pauses afresh; only playback that runs on
      // ends the break, or a stream cut after each picture would be tried for ever.
      session.reconnect_attempts = 0;
      return;
    case StallVerdict::FrozenPicture:
      session.status = {PlaybackState::Opening, {}};
      session.reconnecting = true;
      session.progress_mark.reset();
      reload_session();
      return;
    case StallVerdict::ClockStopped:
      // Nothing arrives, or the stream's timestamps went where the player
      // can't follow: a reconnection, counted as one.
      if (!reconnect(true)) session.status = {PlaybackState::Failed, channel_stopped_detail(session.url)};
      return;
  }
}

}  // namespace kerno

// Playing an item, and the playback session from its start to its stop.

#include <algorithm>
#include <span>
#include <utility>

#include "app/app.hpp"
#include "app/browse_rules.hpp"
#include "app/message_job.hpp"
#include "display/display.hpp"
#include "players/playback.hpp"
#include "store/bookkeeping.hpp"
#include "text/clusters.hpp"
#include "util/test_report.hpp"

namespace kerno {

namespace {

// Longer than the pause between the presses of someone flicking through
// channels: the memory goes back once, after the last of them. Not while one
// stream goes on playing: the give-back holds each heap while it walks it, the
// interface thread's too.
constexpr double kMemorySettleSeconds = 5.0;

bool plays_in_builtin(PlayerChoice choice) { return choice == PlayerChoice::Auto || choice == PlayerChoice::Builtin; }

}  // namespace

void App::play_item(Item item, std::string subtitle, std::optional<double> start_at) {
  if (item.url().empty()) {
    fetch_item_details(item);
    return;
  }
  if (!builtin_player_expected() || !plays_in_builtin(store.settings.player)) {
    open_external(item, subtitle, active_stream_origin());
    return;
  }

  std::string address(item.url());
  std::optional<std::string> fallback;
  if (item.kind() == ItemKind::Live && !store.settings.live_ts_only &&
      (hls_failed_hosts.empty() || !hls_failed_hosts.contains(stream_host(item.url())))) {
    if (std::optional<std::string> hls = hls_form(item.url())) {
      address = std::move(*hls);
      fallback = std::string(item.url());
    }
  }

  // Every start of a channel asks for its guide (the player's line names the
  // programme on air); one already fresh or on its way is not asked again.
  if (item.kind() == ItemKind::Live && item.stream_id()) fetch_epg(*item.stream_id());
  stall_snapshot = StallSnapshot{};

  // Changing channel or playing again from the player keeps where the user came from.
  Screen return_to = screen.kind == Screen::Kind::Player ? Screen::home() : screen;
  if (now_playing && screen.kind == Screen::Kind::Player) return_to = now_playing->return_screen;

  NowPlaying session;
  session.number = ++last_session_number_;
  if (now_playing && now_playing->item.key() == item.key()) session.watching_since = now_playing->watching_since;
  session.item = item;
  session.subtitle = subtitle;
  session.url = std::move(address);
  session.fallback_url = std::move(fallback);
  session.origin = active_stream_origin();
  session.resume_at = start_at;
  session.return_screen = return_to;
  end_session_look();
  now_playing = std::move(session);

  // A film's speed choice must not carry over: live channels have no
  // control to undo it.
  if (player) player->set_property("speed", format_speed(1.0));
  // A player still starting opens the session's address when it is ready.
  load_session_stream();

  readings = PlayerReadings{};
  readings.volume = store.settings.volume;
  details_item.reset();
  screen = Screen::player();
  last_activity = gui_time;
  if (playing_without_sound) tell_no_sound();

  if (store.active) report_save(add_recent(store, *store.active, item, std::move(subtitle), env_.clock->unix_seconds()));
}

StreamOrigin App::active_stream_origin() const {
  const Playlist* playlist = store.active_playlist();
  return playlist && std::holds_alternative<M3uFileSource>(playlist->source) ? StreamOrigin::ChosenFile
                                                                             : StreamOrigin::Network;
}

void App::load_session_stream() {
  NowPlaying& session = *now_playing;
  if (std::optional<std::string> refused = refused_stream(session.url, session.origin)) {
    // Whatever played before ends: the screen says why nothing plays.
    if (player) player->command({"stop"});
    stream_let_go();
    session.fallback_url.reset();
    fail_playback(std::move(*refused));
    session.status.refused = true;
    return;
  }
  if (!player) return;
  const std::span<const StreamBufferOption> buffer =
      session.item.kind() == ItemKind::Live ? std::span<const StreamBufferOption>(kLiveStreamBuffer) : kFilmStreamBuffer;
  for (const StreamBufferOption& option : buffer) player->set_property(option.name, option.value);
  // A reconnection pauses on the last picture rather than black; another
  // stream never shows the one before.
  player->load(session.url, session.item.name(), session.resume_at, session.reconnecting);
  session.loading_since = gui_time;
  stream_let_go();
}

void App::stream_let_go() { memory_settles_at = gui_time + kMemorySettleSeconds; }

void App::give_back_memory() {
  memory_settles_at.reset();
  env_.jobs->start(
      JobKind::MemoryGiveBack,
      [give_back = env_.give_back_memory] {
        give_back();
        if (test_report::active()) test_report::event("memory given back");
      },
      [] {});
}

void App::open_external(const Item& item, const std::string& subtitle, StreamOrigin origin) {
  // Other players are held to the built-in player's rule.
  if (std::optional<std::string> refused = refused_stream(item.url(), origin)) {
    push_toast(std::move(*refused), ToastKind::Error);
    return;
  }
  cancel_hand_over();  // the latest hand-over asked for is the one that goes
  const uint64_t number = ++last_hand_over_;
  if (!can_check_address(item.url())) {
    hand_to_external(item, subtitle);
    return;
  }
  // The look the built-in player's failures get, before the program is started: another program follows a
  // redirect or a list wherever it leads, so it gets only what the look read whole and found clean.
  const uint64_t session = now_playing && now_playing->item.key() == item.key() ? now_playing->number : 0;
  HandOverCheck check{number, session};
  const std::shared_ptr<std::atomic<bool>> cancelled = check.cancelled;
  hand_over_check = std::move(check);
  push_toast("Checking " + in_quotes(name_in_sentence(item.name())) + "\u2026", ToastKind::Info,
             ToastLife::UntilDismissed);
  toasts.back().hand_over = number;
  // A look that could not run is refused as one that found nothing.
  msg::HandOverChecked failed{number, item, subtitle, session, hand_over_refusal(item.url(), AddressCheck{})};
  // Asked as the program will ask: some servers answer each player otherwise.
  const std::string_view user_agent = external_user_agent(external_program(store.settings.player, players));
  start_job(
      env_, tx_, JobKind::HandOverCheck,
      [check = env_.check_address, user_agent, number, item, subtitle, session, cancelled]() -> AppMsg {
        const AddressCheck found = check(item.url(), user_agent, cancelled.get());
        return msg::HandOverChecked{number, item, subtitle, session, hand_over_refusal(item.url(), found),
                                    leads_away(found)};
      },
      std::move(failed));
}

void App::cancel_hand_over() {
  if (!hand_over_check) return;
  hand_over_check->cancelled->store(true);
  end_hand_over_check();
  ++last_hand_over_;  // an answer already on its way is not acted on
}

void App::end_hand_over_check() {
  if (!hand_over_check) return;
  const uint64_t number = hand_over_check->number;
  std::erase_if(toasts, [number](const Toast& toast) { return toast.hand_over == number; });
  hand_over_check.reset();
}

void App::on(msg::HandOverChecked& message) {
  if (message.number != last_hand_over_) return;  // a later hand-over was asked for, or this one cancelled
  end_hand_over_check();
  if (!message.refusal) {
    hand_to_external(message.item, message.subtitle);
    return;
  }
  // Asked from the player's failure dialog: the dialog says the other player wasn't opened, and why. An address that
  // leads away is refused there with Back only, and ends a session that still plays it; anything else keeps Try again.
  if (now_playing && message.session == now_playing->number &&
      (message.leads_away || now_playing->status.state == PlaybackState::Failed)) {
    const std::string program =
        external_program_name(external_program(store.settings.player, players), store.settings.custom_player);
    std::string detail = hand_over_refused_detail(program, *message.refusal);
    if (message.leads_away) {
      refuse_session(std::move(detail));
    } else {
      now_playing->status.message = std::move(detail);
    }
    if (screen.kind == Screen::Kind::Player) return;
  }
  push_toast(std::move(*message.refusal), ToastKind::Error);
}

void App::hand_to_external(const Item& item, const std::string& subtitle) {
  Result<std::string> started = env_.launch_external(store.settings.player, store.settings.custom_player, players,
                                                     item.url(), item.name());
  if (!started.ok()) {
    push_toast(started.error(), ToastKind::Error);
    return;
  }
  push_toast("Opening " + in_quotes(name_in_sentence(item.name())) + " in " + started.value(), ToastKind::Success);
  if (store.active) report_save(add_recent(store, *store.active, item, subtitle, env_.clock->unix_seconds()));
}

void App::reopen_in_builtin_player() {
  if (!now_playing) return;
  Item item = now_playing->item;
  std::string subtitle = now_playing->subtitle;
  const Screen return_to = now_playing->return_screen;
  // A film that failed goes on where it stopped; one that finished starts over.
  const bool failed = now_playing->status.state == PlaybackState::Failed;
  const std::optional<double> start_at = failed ? now_playing->resume_at : std::nullopt;
  // A stream that had played, or a try after one, lost its connection: should
  // this try fail too, that loss is still the reason.
  std::optional<PlaybackStatus> lost;
  if (failed && (now_playing->opened || now_playing->lost_before)) lost = now_playing->status;
  screen = Screen::player();
  play_item(std::move(item), std::move(subtitle), start_at);
  if (now_playing) {
    now_playing->return_screen = return_to;
    now_playing->lost_before = std::move(lost);
  }
}

void App::leave_player_view() {
  if (fullscreen) {
    fullscreen = false;
    window_requests.leave_fullscreen = true;
  }
  if (screen.kind == Screen::Kind::Player) screen = now_playing ? now_playing->return_screen : Screen::home();
}

void App::step_channel(int64_t delta) {
  if (!catalog || !now_playing || now_playing->item.kind() != ItemKind::Live) return;
  std::shared_ptr<const Catalog> shown = catalog;
  const std::vector<Item>& channels = shown->live.items;
  const std::string key(now_playing->item.key());

  const ItemList list = player_channels(*shown, now_playing->item).list;
  auto is_current = [&](ItemIndex index) { return index < channels.size() && channels[index].key() == key; };
  const auto found = std::find_if(list->begin(), list->end(), is_current);
  if (found == list->end()) return;  // the channel has left the catalogue

  const auto n = static_cast<int64_t>(list->size());
  const int64_t position = found - list->begin();
  int64_t next = (position + delta % n) % n;
  if (next < 0) next += n;
  if (next == position) return;  // the category's only channel plays on
  play_channel((*list)[static_cast<size_t>(next)]);
}

void App::play_channel(size_t index) {
  const std::shared_ptr<const Catalog> shown = catalog;
  if (!shown || index >= shown->live.items.size()) return;
  // The Live TV page follows by key, so a later refresh keeps this channel
  // chosen, and its list shows it.
  SectionViewState& view = section_view(ItemKind::Live);
  select_item(view, shown->live, index);
  const ItemList list = section_items(*shown, ItemKind::Live, CategoryScope::Chosen);
  const auto position = std::find(list->begin(), list->end(), static_cast<ItemIndex>(index));
  if (position != list->end()) scroll_row_into_view(view, static_cast<size_t>(position - list->begin()));
  play_item(shown->live.items[index], std::string());
}

void App::end_session_look() {
  if (now_playing && now_playing->look_cancelled) now_playing->look_cancelled->store(true);
}

void App::stop_playback() {
  if (player && now_playing) {
    player->command({"stop"});
    stream_let_go();
  }
  end_session_look();
  std::optional<NowPlaying> ended = std::move(now_playing);
  now_playing.reset();
  if (screen.kind == Screen::Kind::Player) screen = ended ? ended->return_screen : Screen::home();
  if (fullscreen) {
    fullscreen = false;
    window_requests.leave_fullscreen = true;
  }
  seek_drag.reset();
}

}  // namespace kerno

#include "app/app.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/browse_rules.hpp"
#include "app/playlist_load.hpp"
#include "app/presentable.hpp"
#include "catalog/search.hpp"
#include "display/display.hpp"
#include "net/http.hpp"
#include "store/bookkeeping.hpp"
#include "text/text.hpp"
#include "util/test_report.hpp"

namespace kerno {

namespace {

constexpr std::chrono::milliseconds kIdleFrame{20'000};
constexpr std::chrono::milliseconds kLoadingFrame{500};
constexpr std::chrono::milliseconds kPlayingFrame{250};
constexpr std::chrono::milliseconds kToastFrame{250};
constexpr std::chrono::milliseconds kInstallerDownloadFrame{200};

// A start that lost the user's playlists must not look like a first start.
// The file's name stands on a line of its own, so it never breaks.
std::string damaged_library_text(const StoreLoadReport& report) {
  if (report.kept_aside_as.empty()) return "Your library couldn't be read, and Kerno started empty.";
  return "Your library couldn't be read, and Kerno started empty. The file was kept as:\n" +
         report.kept_aside_as.filename().string();
}

}  // namespace

App::App(AppEnv env) : App(std::move(env), AppChannel::make()) {}

App::App(AppEnv env, std::pair<AppSender, AppChannel::Receiver> channel)
    : env_(std::move(env)),
      tx_(std::move(channel.first)),
      rx_(std::move(channel.second)),
      removed_playlists_(std::make_shared<RemovedPlaylists>()) {
  // Taken from the early read when main started one: a damaged file was
  // then already kept aside there.
  store = env_.startup ? env_.startup->take_store(&store_report) : load_store(&store_report);
  test_report::mark("store");
  if (store_report.damaged) push_toast(damaged_library_text(store_report), ToastKind::Error, ToastLife::UntilDismissed);
  // Playlists that shared an id now have their own: keep it that way.
  if (store_report.renumbered > 0) save_library();

  // Started by frame_shown.
  player_starting = static_cast<bool>(env_.start_player);
  find_players();
  screen = Screen::home();
  for (ItemKind kind : {ItemKind::Live, ItemKind::Movie, ItemKind::Series}) section_views[kind] = {};

  start_read_ = env_.startup;
  choose_start_playlist();
  start_catalog_pending_ = start_read_ && loading.has_value();
  env_.startup.reset();  // whatever the first load did not take is not needed
}

void App::frame_shown() {
  if (background_work_started_) return;
  if (start_catalog_pending_ && !start_read_->ended_without_catalog()) return;
  background_work_started_ = true;
  start_read_.reset();
  release_network_start();
  start_builtin_player();
  spawn_update_check(UpdateAsker::Start);
  spawn_device_sync(DeviceSync::Register);
}

App::~App() { rx_.close(); }

void App::choose_start_playlist() {
  std::optional<uint64_t> chosen;
  if (store.active_playlist()) {
    chosen = store.active;
  } else if (!store.playlists.empty()) {
    chosen = store.playlists.front().id;
    store.active = chosen;
  } else {
    store.active.reset();
  }
  if (chosen) select_playlist(*chosen, LoadFrom::CacheFirst);
}

void App::on_exit(bool gl_context_current) {
  save_library();
  test_report::mark("library-saved");
  cancel_hand_over();  // its look's connection ends now, not at its deadline
  end_session_look();
  std::shared_ptr<BuiltinPlayer> ending = player.shared();
  player.reset();
  if (ending) ending->shutdown(gl_context_current);
  test_report::mark("player-ended");
  // Jobs still running find the receiver gone and drop what they send.
  rx_.close();
}

bool App::is_active(uint64_t playlist_id) const { return store.active && *store.active == playlist_id; }

bool App::any_dialog_open() const {
  return details_item || playlist_form || pending_delete || confirm_clear_history || update;
}

void App::request_frame_after(std::chrono::milliseconds delay) { next_frame_ = std::min(next_frame_, delay); }

void App::request_frame_at(double moment, double now) {
  const double wait = std::max(moment - now, 0.0);
  request_frame_after(std::chrono::milliseconds(static_cast<int64_t>(std::ceil(wait * 1000.0))));
}

bool App::save_library() { return report_save(save_store(store)); }

bool App::report_save(const Status& saved) {
  if (saved.ok()) return true;
  std::string text = "Couldn't save your playlists and settings. Changes made now may be lost when Kerno closes. (" +
                     saved.error() + ")";
  std::erase_if(toasts, [&](const Toast& toast) { return toast.text == text; });
  push_toast(std::move(text), ToastKind::Error);
  return false;
}


void App::drain_messages() {
  while (auto message = rx_.try_receive()) handle_message(std::move(*message));
}

void App::begin_frame(double time, const ShortcutKeys& keys) {
  gui_time = time;
  next_frame_ = kIdleFrame;

  drain_messages();

  if (device_sync_due(kDeviceSyncInterval)) spawn_device_sync(DeviceSync::Status);
  request_frame_after(std::chrono::duration_cast<std::chrono::milliseconds>(kDeviceSyncInterval));

  ++frame_number;
  if (player) playback_step();
  if (memory_settles_at && gui_time >= *memory_settles_at) give_back_memory();
  if (screen.kind == Screen::Kind::Player && !now_playing) screen = Screen::home();

  // The player keys belong to the player screen while it shows a session.
  if (!(screen.kind == Screen::Kind::Player && now_playing) && !any_dialog_open()) run_shortcuts(keys);
}

std::chrono::milliseconds App::end_frame(double time) {
  gui_time = time;
  // After every change of the frame (typed search, chosen category, a new catalogue), before the next draws.
  fit_section_views();
  expire_toasts(toasts, time);
  // Timed notices go on time even when nothing else moves.
  if (std::any_of(toasts.begin(), toasts.end(), [](const Toast& toast) { return toast.life == ToastLife::Timed; }))
    request_frame_after(kToastFrame);
  // The update window's progress bar follows the download's counters.
  if (update && update_download) request_frame_after(kInstallerDownloadFrame);
  if (memory_settles_at) request_frame_at(*memory_settles_at, time);
  if (now_playing && now_playing->reconnect_at) request_frame_at(*now_playing->reconnect_at, time);
  // A session that failed or finished shows a still picture and its dialog.
  const bool picture_moves = now_playing && !readings.paused &&
                             (now_playing->status.state == PlaybackState::Opening ||
                              now_playing->status.state == PlaybackState::Playing);
  if (picture_moves) {
    request_frame_after(kPlayingFrame);
  } else if (loading) {
    request_frame_after(kLoadingFrame);
  }
  test_report::screen(screen_name(screen));
  if (test_report::active()) test_report::state("playback", playback_report_text());
  test_report::dialog(playlist_form ? "editor" : pending_delete ? "delete" : details_item ? "details" : update ? "update" : "none");
  return next_frame_;
}

std::string App::playback_report_text() const {
  if (!now_playing) return "none";
  const PlaybackStatus& status = now_playing->status;
  switch (status.state) {
    case PlaybackState::Opening: return now_playing->reconnecting ? "reconnecting" : "opening";
    case PlaybackState::Playing: return "playing";
    case PlaybackState::Finished: return "finished";
    case PlaybackState::Failed: return "failed " + presentable_text(status.message);
  }
  return "none";
}

void App::run_shortcuts(const ShortcutKeys& keys) {
  if (keys.search) focus_search = true;
  if (keys.refresh) refresh_playlist();
  if (keys.escape && !search.empty()) search.clear();
  if ((keys.up || keys.down || keys.enter) && screen == Screen::browse_of(ItemKind::Live) && catalog) {
    channel_list_keys(keys);
  }
}

void App::channel_list_keys(const ShortcutKeys& keys) {
  const std::shared_ptr<const Catalog> shown = catalog;
  const ItemList list = section_items(*shown, ItemKind::Live, CategoryScope::Chosen);
  const ListKeyOutcome outcome =
      apply_list_keys(section_view(ItemKind::Live), shown->live, *list, keys.up, keys.down, keys.enter);
  if (outcome.play) {
    const Item& channel = shown->live.items[*outcome.play];
    if (test_report::active()) test_report::event("play " + presentable_text(channel.key()));
    play_item(channel, std::string());
  }
  if (outcome.moved_to) {
    const Item& channel = shown->live.items[*outcome.moved_to];
    if (channel.stream_id()) fetch_epg(*channel.stream_id());
  }
}

SectionViewState& App::section_view(ItemKind kind) { return section_views[kind]; }

void App::fit_section_views() {
  const std::shared_ptr<const Catalog> shown = catalog;
  if (!shown) return;
  // Compared as they stand, so that a frame where nothing changed allocates nothing.
  const bool same_search = fitted_search_ == search;
  for (auto& [kind, view] : section_views) {
    if (same_search && view.fitted_to && view.fitted_to->catalog_generation == catalog_generation &&
        view.fitted_to->category == view.category)
      continue;
    const ItemListKey key{kind, CategoryScope::Chosen, catalog_generation, view.category, prepare_query(search)};
    // Only Live TV has a choice to fit; the grids' rows are not searched for a page that may not show.
    static const std::vector<ItemIndex> kNoRows;
    const ItemList rows = kind == ItemKind::Live ? section_items(*shown, kind, CategoryScope::Chosen) : nullptr;
    fit_view_to_list(view, shown->section(kind), key, rows ? *rows : kNoRows);
  }
  if (!same_search) fitted_search_ = search;
}

const SectionViewState& App::section_view(ItemKind kind) const {
  // Every kind has its view from the start (and after a playlist change).
  return section_views.at(kind);
}


double toast_lifetime(ToastKind kind) { return kind == ToastKind::Error ? 7.0 : 3.5; }

void expire_toasts(std::vector<Toast>& toasts, double now) {
  std::erase_if(toasts, [now](const Toast& toast) {
    if (toast.life == ToastLife::UntilDismissed) return false;
    const double age = now - toast.created;
    return !(toast_lifetime(toast.kind) > age);
  });
}

namespace {

void report_notice(ToastKind kind, std::string_view text) {
  static constexpr std::string_view kKindNames[] = {"Info", "Success", "Error"};
  test_report::notice(kKindNames[static_cast<size_t>(kind)], text);
}

}  // namespace

void App::push_toast(std::string text, ToastKind kind, ToastLife life) {
  text = presentable_text(text);
  report_notice(kind, text);
  if (toasts.size() >= kMaxToasts) {
    const auto timed =
        std::find_if(toasts.begin(), toasts.end(), [](const Toast& toast) { return toast.life == ToastLife::Timed; });
    toasts.erase(timed != toasts.end() ? timed : toasts.begin());
  }
  toasts.push_back(Toast{std::move(text), gui_time, kind, life});
}

void App::update_toast(std::string_view topic, std::string text, ToastKind kind) {
  const auto shown = std::find_if(toasts.begin(), toasts.end(), [&](const Toast& toast) {
    return toast.life == ToastLife::Timed && toast.text.starts_with(topic);
  });
  if (shown == toasts.end()) {
    push_toast(std::move(text), kind);
    return;
  }
  text = presentable_text(text);
  report_notice(kind, text);
  *shown = Toast{std::move(text), gui_time, kind, ToastLife::Timed};
}

void App::dismiss_toast(size_t index) {
  if (index >= toasts.size()) return;
  // The notice of a look under way stands for it: dismissing it cancels the look.
  if (hand_over_check && toasts[index].hand_over == hand_over_check->number) {
    cancel_hand_over();
    return;
  }
  toasts.erase(toasts.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string_view screen_name(const Screen& screen) {
  switch (screen.kind) {
    case Screen::Kind::Home: return "Home";
    case Screen::Kind::Browse:
      switch (screen.browse) {
        case ItemKind::Live: return "Browse Live";
        case ItemKind::Movie: return "Browse Movie";
        case ItemKind::Series: return "Browse Series";
      }
      return "Browse";
    case Screen::Kind::Favorites: return "Favorites";
    case Screen::Kind::Recent: return "Recent";
    case Screen::Kind::Playlists: return "Playlists";
    case Screen::Kind::Settings: return "Settings";
    case Screen::Kind::Player: return "Player";
  }
  return "Home";
}


ItemList App::section_items(const Catalog& shown, ItemKind kind, CategoryScope scope) const {
  return category_items(shown, kind, scope == CategoryScope::Chosen ? section_view(kind).category : std::nullopt,
                        prepare_query(search));
}

App::PlayerChannels App::player_channels(const Catalog& shown, const Item& playing) const {
  const std::vector<Item>& channels = shown.live.items;
  auto holds_playing = [&](const ItemList& list) {
    return std::any_of(list->begin(), list->end(), [&](ItemIndex index) {
      return index < channels.size() && channels[index].key() == playing.key();
    });
  };
  // The category Live TV shows is kept even with the playing channel alone in
  // it; a category of its own that holds it alone would only replay it.
  const std::optional<std::string>& chosen = section_view(ItemKind::Live).category;
  if (ItemList list = category_items(shown, ItemKind::Live, chosen, std::string()); holds_playing(list))
    return {std::move(list), chosen};
  if (!playing.group().empty()) {
    std::optional<std::string> own(std::string(playing.group()));
    if (ItemList list = category_items(shown, ItemKind::Live, own, std::string());
        list->size() > 1 && holds_playing(list))
      return {std::move(list), std::move(own)};
  }
  return {category_items(shown, ItemKind::Live, std::nullopt, std::string()), std::nullopt};
}

ItemList App::player_channel_rows() const {
  static const ItemList none = std::make_shared<const std::vector<ItemIndex>>();
  const std::shared_ptr<const Catalog> shown = catalog;
  if (!shown || !now_playing || now_playing->item.kind() != ItemKind::Live) return none;
  const ItemList base = player_channels(*shown, now_playing->item).list;
  std::string query = prepare_query(channel_search);
  ChannelRowsCache& cache = list_caches_.channel_rows;
  if (cache.rows && cache.base == base && cache.query == query) return cache.rows;
  cache.rows = std::make_shared<const std::vector<ItemIndex>>(
      query.empty() ? *base : matching_item_indices_among(shown->live.items, *base, query));
  cache.base = base;
  cache.query = std::move(query);
  return cache.rows;
}

std::optional<size_t> App::chosen_channel_row() const {
  const size_t count = player_channel_rows()->size();
  if (count == 0) return std::nullopt;
  if (channel_cursor) return std::min(*channel_cursor, count - 1);
  if (!prepare_query(channel_search).empty()) return 0;
  return std::nullopt;
}

ItemList App::category_items(const Catalog& shown, ItemKind kind, const std::optional<std::string>& category,
                             std::string query) const {
  std::map<ItemListKey, ItemList>& item_lists = list_caches_.item_lists;
  ItemListKey key;
  key.kind = kind;
  key.scope = category ? CategoryScope::Chosen : CategoryScope::All;
  key.catalog_generation = catalog_generation;
  key.query = std::move(query);
  key.category = category;

  if (auto found = item_lists.find(key); found != item_lists.end()) return found->second;

  // Lists of earlier catalogues are never asked for again; lists of other
  // search texts are dropped once there are many, so typing for a long
  // while does not keep a list per text ever typed.
  std::erase_if(item_lists, [&](const auto& entry) { return entry.first.catalog_generation != catalog_generation; });
  if (item_lists.size() >= kMaxItemLists)
    std::erase_if(item_lists, [&](const auto& entry) { return entry.first.query != key.query; });

  // While the user types, the text grows: its matches are among those of a
  // shorter text it contains, which are searched instead of the section.
  const std::vector<ItemIndex>* narrowest = nullptr;
  for (const auto& [cached_key, cached] : item_lists) {
    if (cached_key.kind != key.kind || cached_key.scope != key.scope ||
        cached_key.category != key.category || key.query.find(cached_key.query) == std::string::npos)
      continue;
    if (!narrowest || cached->size() < narrowest->size()) narrowest = cached.get();
  }

  const Section& section = shown.section(kind);
  const std::string* group = key.category ? &*key.category : nullptr;
  const auto index = search_index.find(kind);
  auto list = std::make_shared<const std::vector<ItemIndex>>(
      narrowest ? matching_item_indices_among(section.items, *narrowest, key.query)
      : &shown == catalog.get() && index != search_index.end()
          ? matching_item_indices(section.items, index->second, group, key.query)
          : matching_item_indices(section.items, group, key.query));
  item_lists.emplace(std::move(key), list);
  return list;
}

size_t App::remembered_item_lists() const { return list_caches_.item_lists.size(); }

void App::forget_item_lists() { list_caches_.item_lists.clear(); }

const QrMatrix* App::pairing_qr(const Device& device) const {
  std::optional<std::pair<std::string, QrMatrix>>& kept = list_caches_.pairing_qr;
  std::string address = phone_playlist_url(env_.service_base, device);
  if (!kept || kept->first != address) {
    std::optional<QrMatrix> matrix = make_qr(address);
    if (!matrix) return nullptr;
    kept.emplace(std::move(address), std::move(*matrix));
  }
  return &kept->second;
}

}  // namespace kerno

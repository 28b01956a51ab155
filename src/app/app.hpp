#pragma once
// All interface state and the changes to it, touched only on the interface
// thread. A job gets copies of what it needs and shares with the App only its
// result channel, the repaint request, the clock and records made to be shared.
// Drawing sees a const App and reports intents; besides the caches behind the
// const accessors it writes only the lists' scroll feedback and the editor's form.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app_types.hpp"
#include "app/environment.hpp"
#include "app/list_caches.hpp"
#include "app/messages.hpp"
#include "app/page_intents.hpp"
#include "app/player_intents.hpp"
#include "cloud/pairing.hpp"
#include "model/records.hpp"
#include "players/external_players.hpp"
#include "store/library.hpp"
#include "updater/update.hpp"
#include "util/deep_const.hpp"
#include "xtream/xtream.hpp"

namespace kerno {

inline constexpr int64_t kCacheMaxAgeSeconds = 43'200;  // twelve hours
inline constexpr std::chrono::seconds kDeviceSyncInterval{60};
inline constexpr std::chrono::seconds kPairingCardSyncInterval{4};
inline constexpr std::chrono::seconds kReRegisterInterval{60};
inline constexpr std::chrono::seconds kGuideFreshFor{300};

struct WindowRequests {
  bool close = false;
  bool enter_fullscreen = false;
  bool leave_fullscreen = false;
  std::optional<std::string> clipboard;
};

class RemovedPlaylists;

class App {
 public:
  explicit App(AppEnv env);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  void begin_frame(double gui_time, const ShortcutKeys& keys);
  // Returns the delay within which the next frame is needed at the latest.
  std::chrono::milliseconds end_frame(double gui_time);
  void on_exit(bool gl_context_current);

  void handle_message(AppMsg message);
  void drain_messages();

  void select_playlist(uint64_t id, LoadFrom from);
  void refresh_playlist();
  std::optional<XtreamClient> current_xtream_account() const;

  void fetch_item_details(const Item& item);
  void fetch_epg(uint64_t stream_id);
  void spawn_update_check(UpdateAsker asker);
  // A status check registers the device too while it has no device record.
  enum class DeviceSync : uint8_t { Register, Status };
  void spawn_device_sync(DeviceSync sync);
  void pairing_card_visible();
  // A status sync is due once the start's registration has begun and `interval` has passed since the last sync.
  bool device_sync_due(std::chrono::seconds interval) const;
  void import_playlist_from_phone(const PhonePlaylist& playlist);

  void apply(const PageIntent& intent);
  void playlist_editor_result(bool submit, bool cancel, bool asked_to_close);
  // The chooser runs off the interface thread; the pick fills the form's path later.
  void browse_playlist_file();
  void delete_dialog_result(DeleteChoice choice, bool asked_to_close);
  void update_dialog_result(UpdateChoice choice, bool asked_to_close);
  bool any_dialog_open() const;

  // After each frame the window shows. The built-in player, the update check, the device's registration and the
  // network (held by main) start after the first one, or when the early read is bringing the start's catalogue,
  // after the one that shows it (or once that read ends without one): nothing on the way to those frames waits for
  // them or for the libraries they load. Once only.
  void frame_shown();
  // Starts off the interface thread; `player` is set when it is ready. Once only.
  void start_builtin_player();
  // A stream asked for meanwhile waits for it rather than going to another program.
  bool builtin_player_expected() const { return player != nullptr || player_starting; }
  // `start_at` (seconds) resumes a film that far in.
  void play_item(Item item, std::string subtitle, std::optional<double> start_at = std::nullopt);
  // An address the built-in player would refuse from a playlist of `origin`
  // goes to no other program either: a notice says why. An http(s) address is
  // looked at first, on a job (`AppEnv::check_address`), while a lasting
  // notice says "Checking …": it goes to the program only when the look read
  // all a player would and found nothing that leads away; anything else is
  // told, never handed over. The latest hand-over asked for is the one that
  // goes; dismissing the notice cancels it.
  void open_external(const Item& item, const std::string& subtitle, StreamOrigin origin);
  void cancel_hand_over();
  void reopen_in_builtin_player();
  // Playback goes on in the mini player.
  void leave_player_view();
  // -1 or +1, wrapping.
  void step_channel(int64_t delta);
  // The Live TV page's selection and list follow the channel.
  void play_channel(size_t index);
  // The settings page's actions; each change is saved at once.
  void set_player_choice(PlayerChoice choice);
  void set_custom_player(std::string program);
  void set_auto_refresh(bool on);
  void set_live_as_hls(bool on);
  void look_for_players_again();
  // The chooser runs off the interface thread; the pick arrives as a message.
  void choose_custom_player();
  void open_data_folder();
  void ask_clear_watch_history();
  void clear_history_dialog_result(ConfirmChoice choice, bool asked_to_close);
  void clear_saved_playlist_data();

  void stop_playback();
  // Only while the player screen has a session.
  void player_keys(const PlayerKeys& keys);

  void cycle_track(std::string_view kind);  // "audio" or "sub"
  void set_audio_track(const Track& track);
  void set_subtitle_track(const std::optional<Track>& track);  // none: subtitles off
  void set_subtitle_scale(double scale, SaveTiming save);
  // The chooser runs off the interface thread; does nothing while one is open.
  void load_subtitle_file();
  void adjust_player_property(std::string_view name, double step);
  void set_speed(double speed);
  void step_speed(int direction);
  void set_sleep_timer(std::optional<uint32_t> minutes);
  void take_screenshot();
  // Applied at once and again on every load.
  void set_aspect(AspectMode mode);
  void set_player_volume(double volume, SaveTiming save = SaveTiming::Now);
  void step_volume(double steps);
  // None closes the open panel; closing the channel list forgets its search.
  void show_panel(std::optional<OverlayPanel> panel);
  void set_channel_search(std::string text);
  // `lift` px above the subtitles' place on a screen `screen_height` high (0: back).
  void lift_subtitles(double lift, double screen_height);
  // A side panel covers `right_room` px of a `screen_width` screen (0: none).
  void keep_subtitles_left_of(double right_room, double screen_width);
  void toggle_fullscreen();

  void apply(const PlayerIntent& intent);
  SectionViewState& section_view(ItemKind kind);
  // Fits each section's choice and scroll to the list it now shows, once per change (`fit_view_to_list`).
  void fit_section_views();
  const SectionViewState& section_view(ItemKind kind) const;
  // Made again only when their inputs change. Drawing reads them from a const
  // App: the caches are not the App's state.
  ItemList section_items(const Catalog& catalog, ItemKind kind, CategoryScope scope) const;
  ItemList category_items(const Catalog& catalog, ItemKind kind, const std::optional<std::string>& category,
                          std::string query) const;
  // Never narrowed by a search: the Live TV page's category (none: all) when
  // it holds the playing channel, else that channel's own category when it
  // holds another, else every channel.
  struct PlayerChannels {
    ItemList list;
    std::optional<std::string> category;
  };
  PlayerChannels player_channels(const Catalog& catalog, const Item& playing) const;
  // The rows of the channel list over the playing channel: `player_channels`
  // narrowed by `channel_search` (empty without a live channel).
  ItemList player_channel_rows() const;
  // The row Enter plays: the one ↑/↓ chose, else the first match of a
  // search. None without a search until ↑/↓ is pressed.
  std::optional<size_t> chosen_channel_row() const;
  static constexpr size_t kMaxItemLists = 64;  // remembered at once, by kind, category and search text
  size_t remembered_item_lists() const;
  void forget_item_lists();
  const FavoriteKeys& favorite_keys() const;  // of the active playlist
  const std::vector<size_t>& visible_group_indices(ItemKind kind, const Section& section,
                                                   const std::string& filter) const;
  const CategoryCounts& top_live_categories(const Section& live) const;
  // Null when the code can't be made.
  const QrMatrix* pairing_qr(const Device& device) const;

  // Called before end_frame; drawing asks with `ask::FrameWithin`.
  void request_frame_after(std::chrono::milliseconds delay);
  // A frame by GUI time `moment`, asked for at GUI time `now`.
  void request_frame_at(double moment, double now);

  // At most kMaxToasts: a new notice pushes out the oldest timed one (the
  // oldest of all when every one waits to be dismissed).
  void push_toast(std::string text, ToastKind kind, ToastLife life = ToastLife::Timed);
  // Replaces in place, timer restarted, the shown notice whose text begins
  // with `topic`: a value stepped quickly shows one notice, not a pile.
  void update_toast(std::string_view topic, std::string text, ToastKind kind);
  void dismiss_toast(size_t index);
  // Whether it was saved, so a success notice is shown only when it was.
  bool save_library();
  // Reports every failed save (a change that could not be kept must say so),
  // renewing the same notice rather than stacking it. Whether it was saved.
  bool report_save(const Status& saved);

  AppSender sender() const { return tx_; }
  const AppEnv& env() const { return env_; }

  Store store;
  StoreLoadReport store_report;
  std::shared_ptr<const Catalog> catalog;
  uint64_t catalog_generation = 0;
  // A newly selected playlist's pages start at their top.
  uint64_t playlist_selections = 0;
  std::map<ItemKind, std::vector<ItemIndex>> top_rated;
  std::map<ItemKind, SearchIndex> search_index;  // of `catalog`'s sections
  std::optional<LoadingState> loading;
  std::optional<std::string> load_error;
  std::string search;
  bool focus_search = false;
  std::map<ItemKind, SectionViewState> section_views;  // one for each kind, always
  ItemKind favorites_filter = ItemKind::Live;
  // The channel a click on another page just showed in Live TV: the second
  // click of a double click lands on the Live TV page and plays this one.
  std::optional<Item> clicked_channel;

  std::optional<Item> details_item;
  uint32_t selected_season = 0;
  std::optional<PlaylistForm> playlist_form;
  std::optional<uint64_t> pending_delete;
  bool confirm_clear_history = false;
  std::optional<UpdateInfo> update;
  std::shared_ptr<UpdateDownloadProgress> update_download;

  std::map<uint64_t, DetailState<SeriesInfo>> series_info;
  std::map<uint64_t, DetailState<VodInfo>> vod_info;
  std::map<uint64_t, EpgState> epg;

  std::vector<Toast> toasts;
  DetectedPlayers players;
  // Deeply const: drawing, which sees a const App, reaches only the picture.
  SharedDeepConst<BuiltinPlayer> player;
  std::optional<std::string> player_error;
  bool player_starting = false;  // until its start has an outcome

  // Playback session: none of it saved; what outlives a stream is in Settings.
  std::optional<NowPlaying> now_playing;
  // The look before a hand-over to another program, while it runs.
  std::optional<HandOverCheck> hand_over_check;
  PlayerReadings readings;
  StallSnapshot stall_snapshot;
  ReconnectPolicy reconnect_policy;
  std::vector<Track> tracks;                 // the track list last read
  std::optional<OverlayPanel> overlay;       // the side panel open over the player
  AspectMode aspect = AspectMode::Original;
  std::optional<double> sleep_deadline;      // GUI time at which the sleep timer pauses
  std::optional<double> memory_settles_at;   // GUI time at which stopped streams' memory goes back to the system
  uint32_t sleep_minutes = 0;                // the length last armed (shown as chosen while it runs)
  bool fullscreen = false;                   // set while the player put the window in full screen
  bool show_stats = false;                   // the stream information window
  bool always_on_top = false;                // the window stays above the others (the window follows it)
  std::string channel_search;                // the channel list's search text
  std::optional<size_t> channel_cursor;      // the channel list's row ↑/↓ chose (none: not moved yet)
  std::optional<float> seek_drag;
  double last_activity = 0.0;  // GUI time of the last activity on the player screen
  std::set<std::string> hls_failed_hosts;    // hosts whose HLS form failed this run
  bool subtitle_chooser_open = false;
  bool playing_without_sound = false;        // no sound output: the player uses its null output
  uint64_t frame_number = 0;                 // frames begun so far

  Screen screen;
  bool choosing_program = false;  // the program chooser is open
  bool device_sync_running = false;
  bool device_sync_failed = false;  // the last sync got no answer (the pairing card says it tries again)
  std::optional<MonotonicTime> last_device_sync;

  WindowRequests window_requests;
  double gui_time = 0.0;

 private:
  App(AppEnv env, std::pair<AppSender, AppChannel::Receiver> channel);
  void choose_start_playlist();
  void find_players();
  mutable ListCaches list_caches_;
  void spawn_playlist_load(const Playlist& playlist, LoadFrom from, std::shared_ptr<LoadProgress> progress);
  std::shared_ptr<LoadProgress> new_load_progress() const;
  void run_shortcuts(const ShortcutKeys& keys);
  // True when the open channel list used the keys.
  bool channel_list_keys(const PlayerKeys& keys);
  std::string playback_report_text() const;
  void toggle_pause();
  void toggle_mute();
  void seek_by(double seconds);
  void channel_list_keys(const ShortcutKeys& keys);
  bool submit_playlist_form();
  void delete_playlist(uint64_t id);
  void drop_catalog();
  bool is_active(uint64_t playlist_id) const;

  void playback_step();
  void apply_player_event(const MpvEvent& event);
  void screenshot_done(const MpvEvent& reply);
  void sound_output_failed();
  void tell_no_sound();
  // Another try after the policy's pause (unless `at_once`) for a stream that
  // stopped; false once the policy gives up.
  bool reconnect(bool at_once);
  // The tries are over: the session fails as a channel that stopped or a film cut off.
  void give_up_reconnecting();
  // A load under way, the first or a try, that has neither opened nor failed within the policy's limit.
  bool load_overdue(const NowPlaying& session) const;
  void reload_session();
  // Every load of the session's address goes through here: an address the
  // session's playlist may not open fails the session instead.
  void load_session_stream();
  // A stream stopped or gave way to another: what it held goes back to the
  // system once the channel changes stop, not at each of them.
  void stream_let_go();
  void give_back_memory();
  StreamOrigin active_stream_origin() const;
  // A look at an http(s) address may find a better reason than the player's.
  void fail_playback(std::string reason);
  // The session's address leads where no player goes: nothing plays it, and
  // trying again can't help.
  void refuse_session(std::string sentence);
  void film_connection_lost();
  // Starts the program the settings name on the item's address: its notice and history entry.
  void hand_to_external(const Item& item, const std::string& subtitle);
  void on_file_loaded();
  void apply_aspect();
  void read_player();
  void watch_for_stalls();
  void refresh_tracks();

  void on(msg::PlaylistLoaded& message);
  void on(msg::AccountLoaded& message);
  void on(msg::SeriesInfoLoaded& message);
  void on(msg::VodInfoLoaded& message);
  void on(msg::EpgLoaded& message);
  void on(msg::UpdateChecked& message);
  void on(msg::UpdateDownloaded& message);
  void on(msg::DeviceRegistered& message);
  void on(msg::DeviceStatusLoaded& message);
  void on(msg::DeviceUnknown& message);
  void on(msg::SubtitleFileChosen& message);
  void on(msg::PlaylistFileChosen& message);
  void on(msg::ProgramChosen& message);
  void on(msg::PlayerStarted& message);
  void on(msg::AddressChecked& message);
  void on(msg::HandOverChecked& message);

  void on(const ask::PlayItem& asked);
  void on(const ask::ShowDetails& asked);
  void on(const ask::OnItem& asked);
  void on(const ask::SelectChannel& asked);
  void on(const ask::FetchGuide& asked);
  void on(const ask::GoTo& asked);
  void on(const ask::FilterCategories& asked);
  void on(const ask::ShowCategory& asked);
  void on(const ask::FavoritesKind& asked);
  void on(const ask::OpenLiveCategory& asked);
  void on(const ask::SeeAll& asked);
  void on(const ask::ForgetWatched& asked);
  void on(const ask::ClearPlaylistHistory& asked);
  void on(const ask::Notice& asked);
  void on(const ask::DismissNotice& asked);
  void on(const ask::NewPlaylist& asked);
  void on(const ask::EditPlaylist& asked);
  void on(const ask::AskDeletePlaylist& asked);
  void on(const ask::RefreshPlaylist& asked);
  void on(const ask::UsePlaylist& asked);
  void on(const ask::SelectPlaylist& asked);
  void on(const ask::TypeSearch& asked);
  void on(const ask::ClearSearch& asked);
  void on(const ask::SearchFocused& asked);
  void on(const ask::FrameWithin& asked);
  void on(const ask::OpenWebPage& asked);
  void on(const ask::CopyText& asked);
  void on(const ask::ChoosePlayer& asked);
  void on(const ask::CustomPlayer& asked);
  void on(const ask::AutoRefresh& asked);
  void on(const ask::LiveAsHls& asked);
  void on(const ask::BrowseCustomPlayer& asked);
  void on(const ask::LookForPlayers& asked);
  void on(const ask::OpenDataFolder& asked);
  void on(const ask::AskClearWatchHistory& asked);
  void on(const ask::ClearSavedPlaylistData& asked);
  void on(const ask::CheckForUpdates& asked);
  void on(const ask::CloseDetails& asked);
  void on(const ask::BrowsePlaylistFile& asked);
  void on(const ask::PlayClickedChannel& asked);
  void on(const ask::ForgetClickedChannel& asked);
  void on(const ask::PairingCardShown& asked);
  void on(const ask::ShowSeason& asked);
  void on(const ask::EditorAnswer& asked);
  void on(const ask::DeleteAnswer& asked);
  void on(const ask::UpdateAnswer& asked);
  void on(const ask::ClearHistoryAnswer& asked);
  void on(const player_intent::TogglePause& asked);
  void on(const player_intent::ToggleMute& asked);
  void on(const player_intent::SetVolume& asked);
  void on(const player_intent::StepVolume& asked);
  void on(const player_intent::SaveLibrary& asked);
  void on(const player_intent::SeekBy& asked);
  void on(const player_intent::SeekDragMoved& asked);
  void on(const player_intent::SeekDragEnded& asked);
  void on(const player_intent::ToggleFullscreen& asked);
  void on(const player_intent::LeavePlayerView& asked);
  void on(const player_intent::StopPlayback& asked);
  void on(const player_intent::OpenFullPlayer& asked);
  void on(const player_intent::ReopenInBuiltinPlayer& asked);
  void on(const player_intent::OpenExternal& asked);
  void on(const player_intent::CancelHandOver& asked);
  void on(const player_intent::StepChannel& asked);
  void on(const player_intent::PlayChannel& asked);
  void on(const player_intent::ShowPanel& asked);
  void on(const player_intent::KeepControlsShown& asked);
  void on(const player_intent::SetChannelSearch& asked);
  void on(const player_intent::SetAudioTrack& asked);
  void on(const player_intent::SetSubtitleTrack& asked);
  void on(const player_intent::LoadSubtitleFile& asked);
  void on(const player_intent::SetSubtitleScale& asked);
  void on(const player_intent::AdjustDelay& asked);
  void on(const player_intent::ResetDelay& asked);
  void on(const player_intent::SetSpeed& asked);
  void on(const player_intent::SetAspect& asked);
  void on(const player_intent::SetVideoTrack& asked);
  void on(const player_intent::SetSleepTimer& asked);
  void on(const player_intent::TakeScreenshot& asked);
  void on(const player_intent::ShowStreamInfo& asked);
  void on(const player_intent::KeepWindowOnTop& asked);
  void on(const player_intent::LiftSubtitles& asked);
  void clear_watch_history();

  AppEnv env_;
  AppSender tx_;
  AppChannel::Receiver rx_;
  uint64_t last_load_number_ = 0;
  std::map<uint64_t, uint64_t> latest_load_of_playlist_;
  std::shared_ptr<RemovedPlaylists> removed_playlists_;
  std::optional<MonotonicTime> last_forced_registration_;
  std::chrono::milliseconds next_frame_{0};
  std::string fitted_search_;  // the search text the section views were last fitted to, as typed
  std::map<uint64_t, std::filesystem::path> screenshots_in_flight_;
  uint64_t last_command_id_ = 0;
  std::optional<MpvInit> player_init_;
  bool background_work_started_ = false;
  // The early read whose catalogue the first frames wait for, and whether one may still come from it.
  std::shared_ptr<StartupRead> start_read_;
  bool start_catalog_pending_ = false;
  // Last "sub-pos" and right margin given, so only a change is sent.
  std::optional<int64_t> subtitle_position_;
  std::optional<std::string> picture_right_margin_;
  uint64_t last_session_number_ = 0;
  uint64_t last_hand_over_ = 0;
  void end_hand_over_check();
  // The session ends (stopped, replaced, the window closed): its look at the address ends with it.
  void end_session_look();
  bool no_sound_told_ = false;
};

}  // namespace kerno

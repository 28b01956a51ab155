#pragma once
// The application object: all interface state, the messages of background
// jobs, playlist selection and loading, the editor flows, the details and
// guide caches, pairing and notices. Touched only on the interface thread;
// jobs share nothing with it but the channel, the repaint request and a
// load's progress. The window layer draws from it and reports what the user
// did; every change happens here.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app_types.hpp"
#include "app/environment.hpp"
#include "app/messages.hpp"
#include "cloud/pairing.hpp"
#include "model/records.hpp"
#include "players/external_players.hpp"
#include "store/library.hpp"
#include "updater/update.hpp"
#include "xtream/xtream.hpp"

namespace kerno {

inline constexpr int64_t kCacheMaxAgeSeconds = 43'200;  // twelve hours
inline constexpr std::chrono::seconds kDeviceSyncInterval{60};
inline constexpr std::chrono::seconds kPairingCardSyncInterval{4};
inline constexpr std::chrono::seconds kReRegisterInterval{60};
inline constexpr std::chrono::seconds kGuideFreshFor{300};

// What a dialog body reported this frame.
enum class DeleteChoice : uint8_t { None, Delete, Cancel };
enum class UpdateChoice : uint8_t { None, InstallNow, Later };

// What the window must do after this frame's changes.
struct WindowRequests {
  bool close = false;
  bool leave_fullscreen = false;
  // Text for the system clipboard, put there at the end of the frame.
  std::optional<std::string> clipboard;
};

// Everything the load job needs, moved into its thread.
struct LoadJobInput {
  AppSender tx;
  Source source;
  uint64_t playlist_id = 0;
  bool use_cache = true;
  bool auto_refresh = true;
  std::function<void()> repaint;
  std::shared_ptr<LoadProgress> progress;
  uint64_t load_number = 0;
  std::shared_ptr<const AppClock> clock;
};

// The thread body of a playlist load: the cached catalogue first when
// allowed, then a fresh one from the source when needed.
void load_playlist_job(const LoadJobInput& input);

class App {
 public:
  explicit App(AppEnv env);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // One frame, before the layout: messages, device sync cadence, the
  // player page without a session, shortcuts.
  void begin_frame(double gui_time, const ShortcutKeys& keys);
  // One frame, after the layout: expires notices; the delay after which the
  // next frame is needed at the latest.
  std::chrono::milliseconds end_frame(double gui_time);
  // The window is closing.
  void on_exit(bool gl_context_current);

  void handle_message(AppMsg message);
  void drain_messages();

  void select_playlist(uint64_t id, bool use_cache);
  void refresh_playlist();
  std::optional<XtreamClient> current_xtream_account() const;

  void fetch_item_details(const Item& item);
  void fetch_epg(uint64_t stream_id);
  void spawn_update_check(bool quiet);
  void spawn_device_sync(bool register_device);
  // The pairing card asks more often while it is visible.
  void pairing_card_visible();
  void import_playlist_from_phone(const PhonePlaylist& playlist);

  // Dialog results, once their bodies were drawn.
  void playlist_editor_result(bool submit, bool cancel, bool asked_to_close);
  void delete_dialog_result(DeleteChoice choice, bool asked_to_close);
  void update_dialog_result(UpdateChoice choice, bool asked_to_close);
  bool any_dialog_open() const;

  void stop_playback();
  // The mini player's buttons, pressed this frame.
  void mini_player_actions(bool toggle_pause, bool stop, bool open_full_player);
  ItemList section_items(const Catalog& catalog, ItemKind kind, bool all_categories);
  SectionViewState& section_view(ItemKind kind);

  // A page that changes with time asks for a frame within `delay` (during the
  // layout, before end_frame).
  void request_frame_after(std::chrono::milliseconds delay);

  void push_toast(std::string text, ToastKind kind);
  // Saves the library; the first failure of the run is told once. Whether
  // it was saved, so a success notice is shown only when it was.
  bool save_library();

  AppSender sender() const { return tx_; }
  const AppEnv& env() const { return env_; }

  // Library and catalogue
  Store store;
  StoreLoadReport store_report;
  std::shared_ptr<const Catalog> catalog;
  uint64_t catalog_generation = 0;
  std::map<ItemKind, std::vector<ItemIndex>> top_rated;
  std::optional<LoadingState> loading;
  std::optional<std::string> load_error;
  std::string search;
  bool focus_search = false;
  std::map<ItemKind, SectionViewState> section_views;
  std::map<ItemListKey, ItemList> item_lists;
  ItemKind favorites_filter = ItemKind::Live;

  // Open dialogs
  std::optional<Item> details_item;
  uint32_t selected_season = 0;
  std::optional<PlaylistForm> playlist_form;
  std::optional<uint64_t> pending_delete;
  std::optional<UpdateInfo> update;
  std::shared_ptr<UpdateDownloadProgress> update_download;

  // Details and guide caches of the active playlist
  std::map<uint64_t, DetailState<SeriesInfo>> series_info;
  std::map<uint64_t, DetailState<VodInfo>> vod_info;
  std::map<uint64_t, EpgState> epg;

  // Notices and players
  std::vector<Toast> toasts;
  DetectedPlayers players;
  std::shared_ptr<BuiltinPlayer> player;
  std::optional<std::string> player_error;

  // Playback session as far as the shell handles it
  std::optional<NowPlaying> now_playing;
  PlayerReadings readings;
  bool fullscreen = false;
  std::optional<float> seek_drag;
  double last_activity = 0.0;  // GUI time of the last activity on the player screen
  std::set<std::string> hls_failed_hosts;

  // Pages and pairing
  Screen screen;
  std::optional<std::pair<std::string, QrMatrix>> pairing_qr_cache;
  bool device_sync_running = false;
  std::optional<MonotonicTime> last_device_sync;

  // Plays an item (the playback subsystem installs it); the shell calls it
  // for Enter on a chosen channel.
  std::function<void(App&, Item, std::string)> play_item;

  WindowRequests window_requests;
  double gui_time = 0.0;

 private:
  App(AppEnv env, std::pair<AppSender, AppChannel::Receiver> channel);
  void choose_start_playlist();
  void spawn_playlist_load(const Playlist& playlist, bool use_cache, std::shared_ptr<LoadProgress> progress);
  std::shared_ptr<LoadProgress> new_load_progress() const;
  void run_shortcuts(const ShortcutKeys& keys);
  void channel_list_keys(const ShortcutKeys& keys);
  bool submit_playlist_form();
  void delete_playlist(uint64_t id);
  bool is_active(uint64_t playlist_id) const;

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

  AppEnv env_;
  AppSender tx_;
  AppChannel::Receiver rx_;
  uint64_t last_load_number_ = 0;
  std::map<uint64_t, uint64_t> latest_load_of_playlist_;
  bool save_failure_told_ = false;
  std::optional<MonotonicTime> last_forced_registration_;
  std::chrono::milliseconds next_frame_{0};
};

}  // namespace kerno

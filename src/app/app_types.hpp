#pragma once
// The records the application object keeps besides the library: pages,
// dialogs, caches, notices and the playback session as the screens show it.
// Nothing here touches the window or the toolkit.

#include <chrono>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/stream_info.hpp"
#include "catalog/search.hpp"
#include "model/records.hpp"
#include "platform/file_chooser.hpp"
#include "players/playback.hpp"
#include "players/tracks.hpp"
#include "progress/progress.hpp"
#include "xtream/details.hpp"

namespace kerno {

using MonotonicTime = std::chrono::steady_clock::time_point;

// The page shown. Two Browse values are equal when their kinds are.
struct Screen {
  enum class Kind : uint8_t { Home, Browse, Favorites, Recent, Playlists, Settings, Player };
  Kind kind = Kind::Home;
  ItemKind browse = ItemKind::Live;  // meaningful for Browse only

  static Screen home() { return {}; }
  static Screen player() { return {Kind::Player, ItemKind::Live}; }
  static Screen browse_of(ItemKind item_kind) { return {Kind::Browse, item_kind}; }

  bool operator==(const Screen& other) const {
    return kind == other.kind && (kind != Kind::Browse || browse == other.browse);
  }
};

std::string_view screen_name(const Screen& screen);

// How the current stream is doing. Failed carries the text shown on the
// player screen, and whether the address itself was refused (no player opens
// it: trying again can't help).
enum class PlaybackState : uint8_t { Opening, Playing, Finished, Failed };
struct PlaybackStatus {
  PlaybackState state = PlaybackState::Opening;  // Opening: loading, reconnecting or reloading
  std::string message;                           // Failed only
  bool refused = false;                          // Failed only
  bool operator==(const PlaybackStatus&) const = default;
};

inline constexpr uint32_t kMaxReconnectAttempts = 3;
// The pause before each reconnection in a row: a provider that just dropped
// the stream is given a moment (some count the old connection a while), and
// a short outage is bridged by the later tries.
inline constexpr double kReconnectDelays[kMaxReconnectAttempts] = {1.0, 2.0, 4.0};
// Playback that has run this long since the last (re)load earns back a
// stream's reconnections, pictures or not (radio channels have none).
inline constexpr double kReconnectEarnBackSeconds = 10.0;
inline constexpr const char* kChannelStoppedMessage = "The channel stopped broadcasting.";
inline constexpr const char* kFilmBrokeOffMessage = "The connection was lost before the end of the video.";
// A film that stops further than this before its known duration lost its
// connection rather than ended, resumed or not.
inline constexpr double kFilmEndSlackSeconds = 5.0;
inline constexpr const char* kNoSoundMessage = "No sound device: playing without sound.";

enum class AddressLook : uint8_t { None, Running, Done };

// The playback session of the built-in player; at most one, replaced whole
// by each play.
struct NowPlaying {
  Item item;                                // its name is the title, its kind decides the live rules
  std::string subtitle;                     // the caller's second line (an episode's line)
  std::string url;                          // the address handed to the player
  std::optional<std::string> fallback_url;  // the item's own address while its HLS form is tried
  StreamOrigin origin = StreamOrigin::Network;  // what the player may open of the playlist's addresses
  PlaybackStatus status;
  uint32_t reconnect_attempts = 0;          // reconnections in a row (a live channel, a film cut off), 0 to 3
  Screen return_screen;                     // where leaving the player screen goes
  // The position first read after the last (re)load; playback counted from it.
  std::optional<double> progress_mark;
  uint64_t number = 0;                    // which play of the run this is; answers about another are stale
  // GUI time at which the stream first opened. Reconnections, reloads and
  // playing the same item again keep it: "Watching for" counts on.
  std::optional<double> watching_since;
  bool opened = false;                     // its stream opened in this play (a later failure is a reconnection)
  bool reconnecting = false;               // the load under way is a reconnection (the screen says so)
  std::optional<double> reconnect_at;      // GUI time of the next reconnection, while it waits
  // Where a film goes on from when it is loaded again (a reconnection, try
  // again): the position it reached before its connection broke.
  std::optional<double> resume_at;
  // The last position and duration the player gave while this load played
  // (the readings fall to 0 once a stream is gone, before its end arrives).
  std::optional<double> position_seen;
  double duration_seen = 0.0;
  // A look of our own at the address of a failed stream: none, under way
  // (the dialog says it is checking), or answered.
  AddressLook address_look = AddressLook::None;
};

// How long the session's stream has been watched, on the GUI clock (not the
// stream's, which may jump); 0 before it opened.
double watched_seconds(const NowPlaying& session, double now);

// Values read from the built-in player each frame. Times are finite and
// never negative.
struct PlayerReadings {
  std::optional<std::pair<int64_t, int64_t>> video_size;  // width, height
  std::vector<StreamInfoRow> stream_info;  // while the stream information shows
  double position = 0.0;  // seconds
  double duration = 0.0;  // seconds
  double volume = 0.0;    // 0 to 150
  double speed = 1.0;
  double audio_delay = 0.0;     // seconds
  double subtitle_delay = 0.0;  // seconds
  int64_t cache_percent = 0;
  bool paused = false;
  bool muted = false;
  bool buffering = false;
  bool awaiting_picture = false;  // loaded, but the new file's first picture is not there yet
  bool audio_only = false;        // its tracks have sound and no picture
};

inline constexpr const char* kNothingToCapture = "Nothing to capture yet.";
inline constexpr const char* kNoPictureToCapture = "This stream has no picture.";
// Why a screenshot can't be taken now: nothing on screen (no session, not
// playing, or the new stream's first picture not there yet), or a stream
// without a picture; none when the picture on screen can be saved.
std::optional<std::string_view> nothing_to_capture(const std::optional<NowPlaying>& session,
                                                   const PlayerReadings& readings);

// Where a film got to: the last position read while this load played, else
// the place the load was asked to start from (0 for its beginning).
double film_position_reached(const NowPlaying& session);
// Whether a film's clean end is its end: it reached its duration (within
// kFilmEndSlackSeconds) or it has none. Otherwise its connection broke off.
bool film_really_ended(const NowPlaying& session);

// The side panel open over the player.
enum class OverlayPanel : uint8_t { Subtitles, Audio, PlaybackSettings, Channels };

// How a key went down this frame: its first press, or a repeat while it is
// held.
enum class KeyStroke : uint8_t { None, Press, Repeat };

// The player screen's keys this frame. Toggles, channel steps and
// screenshots act once per press (a flag per key pressed); the volume and
// seek keys also report their repeats while held.
struct PlayerKeys {
  bool activity = false;         // the pointer moved, a button or any key went down (repeats too)
  bool text_focus = false;       // a text field has the keyboard: only Escape counts
  bool cycle_subtitles = false;  // C
  bool cycle_audio = false;      // A
  bool screenshot = false;       // S
  bool toggle_stats = false;     // I
  bool toggle_channels = false;  // L
  bool slower = false;           // [
  bool faster = false;           // ]
  bool pause = false;            // Space, K
  bool fullscreen = false;       // F, F11
  bool escape = false;
  KeyStroke left = KeyStroke::None;
  KeyStroke right = KeyStroke::None;
  bool page_up = false;
  bool page_down = false;
  KeyStroke volume_up = KeyStroke::None;    // Up
  KeyStroke volume_down = KeyStroke::None;  // Down
  bool mute = false;                        // M
};

// What a dialog body reported this frame.
enum class DeleteChoice : uint8_t { None, Delete, Cancel };
enum class UpdateChoice : uint8_t { None, InstallNow, Later };
enum class ConfirmChoice : uint8_t { None, Confirm, Cancel };

// The playlist editor's tab.
enum class SourceKind : uint8_t { Login, Link, File };

// The add / edit playlist dialog; open exactly while the App holds one. The
// editor's fields edit it in place while it is drawn (the frame hands the
// dialog this form, not the const App).
struct PlaylistForm {
  std::optional<uint64_t> edit_id;  // none: a new playlist
  std::string name;
  std::string server;
  std::string username;
  std::string password;
  std::string url;
  std::string saved_url;  // the saved playlist's link: masked while the field still holds it
  std::string path;
  std::optional<std::string> error;
  bool show_password = false;  // the password, or the saved link, in clear
  SourceKind kind = SourceKind::Link;
  bool browsing = false;  // its file chooser is open: the editor waits for the answer
};

// The browse state of one content kind, kept for the whole run (emptied when
// another playlist is chosen, reconciled when a refresh brings a new
// catalogue of the same playlist).
struct SectionViewState {
  std::optional<size_t> selected;          // index into the section's items
  std::optional<std::string> selected_key;  // that item's key: a reordered list keeps the same channel
  std::string category_filter;
  std::optional<std::string> category;  // none: all categories
  // Layout feedback, which drawing writes through the const App (hence
  // mutable; besides the App's caches, the open playlist form is the only
  // other state it writes): the list or grid takes the scroll request when
  // it is next drawn, and the channel list says where it stands.
  mutable std::optional<float> scroll_request;
  mutable float list_offset = 0.0f;    // the channel list's scroll offset, last drawn
  mutable float list_viewport = 0.0f;  // the channel list's visible height, last drawn
};

// What a row, card or menu asks for an item in one frame.
enum class ItemAction : std::uint8_t { Select = 0, Play = 1, ToggleFavorite = 2, CopyLink = 3, None = 255 };

// The running playlist load.
struct LoadingState {
  MonotonicTime started;
  std::shared_ptr<LoadProgress> progress;
  bool refreshing_in_place = false;
  uint64_t load_number = 0;  // results of any other load of the playlist are stale
};

struct DetailLoading {
  bool operator==(const DetailLoading&) const = default;
};
struct DetailFailed {
  std::string message;
  bool operator==(const DetailFailed&) const = default;
};
// A details cache entry: in flight, the details, or why they failed.
template <class Details>
using DetailState = std::variant<DetailLoading, Details, DetailFailed>;

// A guide cache entry and when it was last set.
struct EpgState {
  std::variant<DetailLoading, std::vector<EpgEntry>, DetailFailed> state;
  MonotonicTime fetched;
};

// Where a playlist's catalogue is loaded from: the cache file when it has
// one (refreshed from the provider when it is old), or the provider.
enum class LoadFrom : uint8_t { CacheFirst, Provider };

// Which categories a section's item list covers: the one chosen on its page,
// or all of them.
enum class CategoryScope : uint8_t { Chosen, All };

// The key of a remembered item list.
struct ItemListKey {
  ItemKind kind = ItemKind::Live;
  CategoryScope scope = CategoryScope::Chosen;
  uint64_t catalog_generation = 0;
  std::optional<std::string> category;
  std::string query;
  auto operator<=>(const ItemListKey&) const = default;
  bool operator==(const ItemListKey&) const = default;
};
using ItemList = std::shared_ptr<const std::vector<ItemIndex>>;

enum class ToastKind : uint8_t { Info, Success, Error };
// How long a notice shows: its kind's lifetime, or until the user dismisses
// it (for news the user must not miss, such as a library set aside).
enum class ToastLife : uint8_t { Timed, UntilDismissed };

struct Toast {
  std::string text;
  double created = 0.0;  // GUI time, seconds
  ToastKind kind = ToastKind::Info;
  ToastLife life = ToastLife::Timed;
  // The playlist whose catalogue it speaks of without naming it: it goes
  // when another playlist is chosen.
  std::optional<uint64_t> playlist;
};

inline constexpr size_t kMaxToasts = 4;
double toast_lifetime(ToastKind kind);
// Drops every timed notice whose age has reached its lifetime (or is not a number).
void expire_toasts(std::vector<Toast>& toasts, double now);

// The keys the page shortcuts read, one flag per key pressed this frame.
struct ShortcutKeys {
  bool search = false;
  bool refresh = false;
  bool escape = false;
  bool up = false;
  bool down = false;
  bool enter = false;
};

}  // namespace kerno

#pragma once
// What the App keeps besides the library; nothing here touches the window.

#include <atomic>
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

// Two Browse values are equal when their kinds are.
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

// `refused`: the address itself was refused, so trying again can't help. `connection_lost`: it had played, and
// reconnecting didn't bring it back; the dialog leads with that rather than with an outage.
enum class PlaybackState : uint8_t { Opening, Playing, Finished, Failed };
struct PlaybackStatus {
  PlaybackState state = PlaybackState::Opening;  // Opening: loading, reconnecting or reloading
  std::string message;                           // Failed only
  bool refused = false;                          // Failed only
  bool connection_lost = false;                  // Failed only
  bool operator==(const PlaybackStatus&) const = default;
};

// The one pacing of a stream that broke off (the player's network layer never
// reconnects by itself: it would ask a server that cuts every answer short
// again at once, thousands of times). A provider that just dropped the stream
// is given a moment (some count the old connection a while); the pauses grow
// to a few seconds at most, so a provider back from an outage plays again
// soon, and the tries go on for a minute after the break.
struct ReconnectPolicy {
  double first_pause = 1.0;      // seconds before the first try
  double longest_pause = 4.0;    // the pauses double up to this
  double give_up_after = 60.0;   // seconds since the break: no try starts later
  // A load, the first or a try, that has neither opened nor failed this long
  // after it began fails: a server that drips its answer never ends the
  // player's own wait (which ends a load that receives nothing for 20 s). A
  // try counts from its own start, never from the break: a film's header that
  // came within this at the first load comes again.
  double open_limit = 60.0;

  // The pause before try `attempt` (0 for the first).
  double pause_before(uint32_t attempt) const;
};
// Seconds played since the last (re)load that earn back the reconnections, pictures or not.
inline constexpr double kReconnectEarnBackSeconds = 10.0;
inline constexpr const char* kNeverStartedDetail = "the stream didn't start within a minute";
inline constexpr const char* kFilmBrokeOffMessage = "The connection was lost before the end of the video.";
// A film stopping further than this before its duration lost its connection.
inline constexpr double kFilmEndSlackSeconds = 5.0;
inline constexpr const char* kNoSoundMessage = "No sound device: playing without sound.";

enum class AddressLook : uint8_t { None, Running, Done };

// At most one; replaced whole by each play.
struct NowPlaying {
  Item item;                                // its name is the title, its kind decides the live rules
  std::string subtitle;                     // the caller's second line (an episode's line)
  std::string url;                          // the address handed to the player
  std::optional<std::string> fallback_url;  // the item's own address while its HLS form plays or is tried
  StreamOrigin origin = StreamOrigin::Network;  // what the player may open of the playlist's addresses
  PlaybackStatus status;
  uint32_t reconnect_attempts = 0;          // reconnections in a row (a live channel, a film cut off)
  std::optional<double> loading_since;      // GUI time the load under way began, until it opens
  std::optional<double> broken_since;       // GUI time the stream broke off, until it plays on again
  Screen return_screen;                     // where leaving the player screen goes
  std::optional<double> progress_mark;
  uint64_t number = 0;                    // which play of the run this is; answers about another are stale
  // Reconnections, reloads and playing the same item again keep it:
  // "Watching for" counts on.
  std::optional<double> watching_since;
  bool opened = false;                     // its stream opened in this play (a later failure is a reconnection)
  bool reconnecting = false;               // the load under way is a reconnection (the screen says so)
  std::optional<double> reconnect_at;      // GUI time of the next reconnection, while it waits
  // The position reached before the connection broke, where a reload goes on.
  std::optional<double> resume_at;
  // A Try again after the connection was lost: the failure it came from, which
  // stands again when this play fails before it opens (the server still away).
  std::optional<PlaybackStatus> lost_before;
  // Kept because the readings fall to 0 once a stream is gone, before its end arrives.
  std::optional<double> position_seen;
  double duration_seen = 0.0;
  AddressLook address_look = AddressLook::None;
  // Set when the session ends: its look at the address, still running on a job, ends at once.
  std::shared_ptr<std::atomic<bool>> look_cancelled = std::make_shared<std::atomic<bool>>(false);
};

// On the GUI clock, not the stream's, which may jump; 0 before it opened.
double watched_seconds(const NowPlaying& session, double now);
// How long a session has tried to reconnect; none while it isn't.
std::optional<double> reconnecting_seconds(const NowPlaying& session, double now);

// Times are finite and never negative.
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
// Why a screenshot can't be taken now; none when the picture on screen can be saved.
std::optional<std::string_view> nothing_to_capture(const std::optional<NowPlaying>& session,
                                                   const PlayerReadings& readings);

// The last position read while this load played, else its start (0: beginning).
double film_position_reached(const NowPlaying& session);
// Within kFilmEndSlackSeconds of its duration, or without one; else it broke off.
bool film_really_ended(const NowPlaying& session);

enum class OverlayPanel : uint8_t { Subtitles, Audio, PlaybackSettings, Channels };

enum class KeyStroke : uint8_t { None, Press, Repeat };

// Toggles, channel steps and screenshots act once per press; the volume and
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
  bool enter = false;  // Enter, keypad Enter
  KeyStroke left = KeyStroke::None;
  KeyStroke right = KeyStroke::None;
  bool page_up = false;
  bool page_down = false;
  KeyStroke volume_up = KeyStroke::None;    // Up
  KeyStroke volume_down = KeyStroke::None;  // Down
  bool mute = false;                        // M
};

enum class DeleteChoice : uint8_t { None, Delete, Cancel };
enum class UpdateChoice : uint8_t { None, InstallNow, Later };
enum class ConfirmChoice : uint8_t { None, Confirm, Cancel };

enum class SourceKind : uint8_t { Login, Link, File };

// Open exactly while the App holds one. Its fields are edited in place while
// drawn (the frame hands the dialog this form, not the const App).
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

enum class CategoryScope : uint8_t { Chosen, All };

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

// Kept for the whole run: emptied when another playlist is chosen, reconciled
// when a refresh brings a new catalogue of the same playlist.
struct SectionViewState {
  std::optional<size_t> selected;          // index into the section's items
  std::optional<std::string> selected_key;  // that item's key: a reordered list keeps the same channel
  std::string category_filter;
  std::optional<std::string> category;  // none: all categories
  // Layout feedback drawing writes through the const App: the list or grid
  // takes the scroll request when next drawn.
  mutable std::optional<float> scroll_request;
  mutable float list_offset = 0.0f;    // the channel list's scroll offset, last drawn
  mutable float list_viewport = 0.0f;  // the channel list's visible height, last drawn
  // The list (category, search, catalogue) the choice and the scroll were last fitted to (`fit_view_to_list`).
  std::optional<ItemListKey> fitted_to;
};

enum class ItemAction : std::uint8_t { Select = 0, Play = 1, ToggleFavorite = 2, CopyLink = 3, None = 255 };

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
template <class Details>
using DetailState = std::variant<DetailLoading, Details, DetailFailed>;

struct EpgState {
  std::variant<DetailLoading, std::vector<EpgEntry>, DetailFailed> state;
  MonotonicTime fetched;
};

// CacheFirst refreshes from the provider when the cache file is old.
enum class LoadFrom : uint8_t { CacheFirst, Provider };

enum class ToastKind : uint8_t { Info, Success, Error };
// UntilDismissed: news the user must not miss, such as a library set aside.
enum class ToastLife : uint8_t { Timed, UntilDismissed };

struct Toast {
  std::string text;
  double created = 0.0;  // GUI time, seconds
  ToastKind kind = ToastKind::Info;
  ToastLife life = ToastLife::Timed;
  // The playlist it speaks of without naming it: it goes when another is chosen.
  std::optional<uint64_t> playlist;
  // The hand-over whose look it shows ("Checking …"): it goes when the look ends, and dismissing it cancels the look.
  std::optional<uint64_t> hand_over;
};

// A look at an address before another program is handed it, while it runs.
struct HandOverCheck {
  uint64_t number = 0;   // the hand-over it is for
  uint64_t session = 0;  // the built-in player's session it was asked from, 0 for none
  std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

inline constexpr size_t kMaxToasts = 4;
double toast_lifetime(ToastKind kind);
// A timed notice whose age is not a number goes too.
void expire_toasts(std::vector<Toast>& toasts, double now);

struct ShortcutKeys {
  bool search = false;
  bool refresh = false;
  bool escape = false;
  bool up = false;
  bool down = false;
  bool enter = false;
};

}  // namespace kerno

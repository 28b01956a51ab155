#pragma once
// What the user asked for on the library pages and in their dialogs. Pages
// record it while they draw; the App carries it out once the frame is drawn,
// in the order it was asked, so nothing a page is drawing from changes under
// it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/app_types.hpp"
#include "model/records.hpp"

namespace kerno {

// Where a channel chosen with a single click is shown: in the list it was
// chosen from, or (from any page but Live TV) on the Live TV page.
enum class SelectShows : uint8_t { InPlace, InLiveTv };

// What the playlist editor's buttons (or Enter) asked for.
struct EditorChoice {
  bool submit = false;
  bool cancel = false;
};
// Whether the user asked to close a dialog around its body: Escape, or a
// click beside it.
enum class DialogClose : uint8_t { Stay, Close };

namespace ask {

struct PlayItem {
  Item item;
  std::string subtitle;
};
// The details window of a movie or series.
struct ShowDetails {
  Item item;
};
// A row's, card's or button's action on an item (play, star, copy, select).
struct OnItem {
  Item item;
  ItemAction action = ItemAction::None;
  SelectShows shows = SelectShows::InPlace;
};
// The Live TV list's selection moves to this channel of the shown catalogue.
struct SelectChannel {
  ItemIndex index = 0;
};
// The TV guide of a channel the page shows.
struct FetchGuide {
  uint64_t stream_id = 0;
};
struct GoTo {
  Screen screen;
};
// The text of a browse page's category filter.
struct FilterCategories {
  ItemKind kind = ItemKind::Live;
  std::string text;
};
// A category of a browse page (none: all), shown from the top.
struct ShowCategory {
  ItemKind kind = ItemKind::Live;
  std::optional<std::string> category;
};
struct FavoritesKind {
  ItemKind kind = ItemKind::Live;
};
// Home's live category button: Live TV on that category.
struct OpenLiveCategory {
  std::string group;
};
// "See all" of a search section.
struct SeeAll {
  ItemKind kind = ItemKind::Live;
};
// The entry at this position of the whole watch history.
struct ForgetWatched {
  size_t position = 0;
};
struct ClearPlaylistHistory {};
struct Notice {
  std::string text;
  ToastKind kind = ToastKind::Info;
};
// The ✖ of a notice that waits to be dismissed, by its place in the list.
struct DismissNotice {
  size_t index = 0;
};

// Playlists
struct NewPlaylist {
  SourceKind source = SourceKind::Link;
};
struct EditPlaylist {
  uint64_t id = 0;
};
struct AskDeletePlaylist {
  uint64_t id = 0;
};
// The active playlist loaded again from the provider.
struct RefreshPlaylist {};
// Made active, and Home shown.
struct UsePlaylist {
  uint64_t id = 0;
};
// Made active (its cache allowed), the page kept.
struct SelectPlaylist {
  uint64_t id = 0;
};
// The top bar's search box: the text typed, or emptied.
struct TypeSearch {
  std::string text;
};
struct ClearSearch {};
// The search box took the keyboard it was asked to take.
struct SearchFocused {};
// The next frame within `delay` at the latest: a page that changes with
// time (a clock, an animation) or that must draw again to settle.
struct FrameWithin {
  std::chrono::milliseconds delay{0};
};
// A web page in the system's browser, or a "mailto:" address in its mail
// program.
struct OpenWebPage {
  std::string address;
};
// A text for the system clipboard, and the notice that says so.
struct CopyText {
  std::string text;
  std::string notice;
};

// Settings
struct ChoosePlayer {
  PlayerChoice choice = PlayerChoice::Auto;
};
struct CustomPlayer {
  std::string program;
};
struct AutoRefresh {
  bool on = false;
};
struct LiveAsHls {
  bool on = false;
};
struct BrowseCustomPlayer {};
// The settings page's "Look for players again" and the no-player card's
// "check again" after installing one.
struct LookForPlayers {};
struct OpenDataFolder {};
struct AskClearWatchHistory {};
struct ClearSavedPlaylistData {};
struct CheckForUpdates {};

// Dialogs, the double click and the pairing card
struct CloseDetails {};
// The playlist editor's "Browse…".
struct BrowsePlaylistFile {};
// The second click of a double click that showed a channel in Live TV plays it.
struct PlayClickedChannel {};
// The double click can no longer come: the shown channel is forgotten.
struct ForgetClickedChannel {};
// The pairing card is on screen: the pairing service is asked for news.
struct PairingCardShown {};
struct ShowSeason {
  uint32_t number = 0;
};

// The dialogs' answers, with their frames' requests to close.
struct EditorAnswer {
  EditorChoice choice;
  DialogClose close = DialogClose::Stay;
};
struct DeleteAnswer {
  DeleteChoice choice = DeleteChoice::None;
  DialogClose close = DialogClose::Stay;
};
struct UpdateAnswer {
  UpdateChoice choice = UpdateChoice::None;
  DialogClose close = DialogClose::Stay;
};
struct ClearHistoryAnswer {
  ConfirmChoice choice = ConfirmChoice::None;
  DialogClose close = DialogClose::Stay;
};

}  // namespace ask

struct PageIntent {
  std::variant<ask::PlayItem, ask::ShowDetails, ask::OnItem, ask::SelectChannel, ask::FetchGuide, ask::GoTo,
               ask::FilterCategories, ask::ShowCategory, ask::FavoritesKind, ask::OpenLiveCategory, ask::SeeAll,
               ask::ForgetWatched, ask::ClearPlaylistHistory, ask::Notice, ask::DismissNotice, ask::NewPlaylist, ask::EditPlaylist,
               ask::AskDeletePlaylist, ask::RefreshPlaylist, ask::UsePlaylist, ask::SelectPlaylist, ask::TypeSearch,
               ask::ClearSearch, ask::SearchFocused, ask::FrameWithin, ask::OpenWebPage, ask::CopyText,
               ask::ChoosePlayer, ask::CustomPlayer, ask::AutoRefresh, ask::LiveAsHls, ask::BrowseCustomPlayer,
               ask::LookForPlayers, ask::OpenDataFolder, ask::AskClearWatchHistory, ask::ClearSavedPlaylistData,
               ask::CheckForUpdates, ask::CloseDetails, ask::BrowsePlaylistFile, ask::PlayClickedChannel,
               ask::ForgetClickedChannel, ask::PairingCardShown, ask::ShowSeason, ask::EditorAnswer,
               ask::DeleteAnswer, ask::UpdateAnswer, ask::ClearHistoryAnswer>
      asked;
};

}  // namespace kerno

#pragma once
// What the user asked for on the library pages and their dialogs. The App
// carries it out after the frame, in order, so nothing a page draws from
// changes under it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/app_types.hpp"
#include "model/records.hpp"

namespace kerno {

// InLiveTv: from any page but Live TV, the channel is shown on the Live TV page.
enum class SelectShows : uint8_t { InPlace, InLiveTv };

struct EditorChoice {
  bool submit = false;
  bool cancel = false;
};
// Close: Escape, or a click beside the dialog.
enum class DialogClose : uint8_t { Stay, Close };

namespace ask {

struct PlayItem {
  Item item;
  std::string subtitle;
};
struct ShowDetails {
  Item item;
};
struct OnItem {
  Item item;
  ItemAction action = ItemAction::None;
  SelectShows shows = SelectShows::InPlace;
};
struct SelectChannel {
  ItemIndex index = 0;
};
struct FetchGuide {
  uint64_t stream_id = 0;
};
struct GoTo {
  Screen screen;
};
struct FilterCategories {
  ItemKind kind = ItemKind::Live;
  std::string text;
};
// None: all categories; shown from the top.
struct ShowCategory {
  ItemKind kind = ItemKind::Live;
  std::optional<std::string> category;
};
struct FavoritesKind {
  ItemKind kind = ItemKind::Live;
};
struct OpenLiveCategory {
  std::string group;
};
struct SeeAll {
  ItemKind kind = ItemKind::Live;
};
// Position in the whole watch history.
struct ForgetWatched {
  size_t position = 0;
};
struct ClearPlaylistHistory {};
struct Notice {
  std::string text;
  ToastKind kind = ToastKind::Info;
};
// By the notice's place in the list.
struct DismissNotice {
  size_t index = 0;
};

struct NewPlaylist {
  SourceKind source = SourceKind::Link;
};
struct EditPlaylist {
  uint64_t id = 0;
};
struct AskDeletePlaylist {
  uint64_t id = 0;
};
struct RefreshPlaylist {};
struct UsePlaylist {
  uint64_t id = 0;
};
// Its cache allowed; the page is kept.
struct SelectPlaylist {
  uint64_t id = 0;
};
struct TypeSearch {
  std::string text;
};
struct ClearSearch {};
struct SearchFocused {};
// For a page that changes with time (a clock, an animation) or must draw again to settle.
struct FrameWithin {
  std::chrono::milliseconds delay{0};
};
// Also a "mailto:" address, for the mail program.
struct OpenWebPage {
  std::string address;
};
struct CopyText {
  std::string text;
  std::string notice;
};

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
// Also the no-player card's "check again" after installing one.
struct LookForPlayers {};
struct OpenDataFolder {};
struct AskClearWatchHistory {};
struct ClearSavedPlaylistData {};
struct CheckForUpdates {};

struct CloseDetails {};
struct BrowsePlaylistFile {};
struct PlayClickedChannel {};
struct ForgetClickedChannel {};
struct PairingCardShown {};
struct ShowSeason {
  uint32_t number = 0;
};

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

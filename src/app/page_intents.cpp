/*
 * Carries out the requests that pages hand back as a PageIntent. apply visits the intent's variant
 * and calls the on() overload for that request. Most overloads pass the request on to an App
 * method or to item_action, search_see_all, open_live_category or clear_history. The rest set one
 * App field directly. Two overloads first check that an index or position from the page still fits
 * the current data.
 */
#include "app/page_intents.hpp"

#include "app/browse_rules.hpp"
#include "app/item_actions.hpp"
#include "app/library_views.hpp"
#include "app/playlist_texts.hpp"

namespace kerno {

void App::apply(const PageIntent& intent) {
  // std::visit needs an on() overload for every alternative of the variant, or the code does not
  // compile.
  std::visit([this](const auto& asked) { on(asked); }, intent.asked);
}

void App::on(const ask::PlayItem& asked) { play_item(asked.item, asked.subtitle); }

void App::on(const ask::ShowDetails& asked) { fetch_item_details(asked.item); }

void App::on(const ask::OnItem& asked) {
  // Only the InLiveTv choice sets open_in_live_tv.
  item_action(*this, asked.item, asked.action, asked.shows == SelectShows::InLiveTv);
}

void App::on(const ask::SelectChannel& asked) {
  // A list drawn before the catalogue changed may name a row it no longer has.
  if (!catalog || asked.index >= catalog->live.items.size()) return;
  select_item(section_view(ItemKind::Live), catalog->live, asked.index);
}

void App::on(const ask::FetchGuide& asked) { fetch_epg(asked.stream_id); }

void App::on(const ask::GoTo& asked) { screen = asked.screen; }

// Only the filter text changes; the chosen category stays.
void App::on(const ask::FilterCategories& asked) { section_view(asked.kind).category_filter = asked.text; }

void App::on(const ask::ShowCategory& asked) {
  SectionViewState& view = section_view(asked.kind);
  // Unlike open_live_category, this leaves the screen as it is.
  view.category = asked.category;
  view.scroll_request = 0.0f;
}

void App::on(const ask::FavoritesKind& asked) { favorites_filter = asked.kind; }

void App::on(const ask::OpenLiveCategory& asked) { open_live_category(*this, asked.group); }

void App::on(const ask::SeeAll& asked) { search_see_all(*this, asked.kind); }

void App::on(const ask::ForgetWatched& asked) {
  // A list drawn before the history shrank may name a position that is gone.
  if (asked.position >= store.recent.size()) return;
  // The position becomes a signed offset for the iterator arithmetic, and each removal is saved at
  // once.
  store.recent.erase(store.recent.begin() + static_cast<std::ptrdiff_t>(asked.position));
  save_library();
}

void App::on(const ask::ClearPlaylistHistory&) { clear_history(*this); }

void App::on(const ask::Notice& asked) { push_toast(asked.text, asked.kind); }

void App::on(const ask::DismissNotice& asked) { dismiss_toast(asked.index); }

void App::on(const ask::NewPlaylist& asked) { playlist_form = new_form_on(asked.source); }

void App::on(const ask::EditPlaylist& asked) {
  // An id with no playlist leaves the form unchanged.
  if (const Playlist* playlist = store.find_playlist(asked.id)) playlist_form = edit_form_from_playlist(*playlist);
}

// Only records which playlist was asked about; nothing is deleted here.
void App::on(const ask::AskDeletePlaylist& asked) { pending_delete = asked.id; }

void App::on(const ask::RefreshPlaylist&) { refresh_playlist(); }

void App::on(const ask::UsePlaylist& asked) {
  select_playlist(asked.id, LoadFrom::CacheFirst);
  // UsePlaylist also goes to Home, while SelectPlaylist keeps the current screen.
  screen = Screen::home();
}

void App::on(const ask::SelectPlaylist& asked) { select_playlist(asked.id, LoadFrom::CacheFirst); }

void App::on(const ask::TypeSearch& asked) {
  search = asked.text;
  // Typing a search on these pages shows the results on Home.
  if (screen.kind == Screen::Kind::Playlists || screen.kind == Screen::Kind::Settings) screen = Screen::home();
}

// The screen stays where it is.
void App::on(const ask::ClearSearch&) { search.clear(); }

void App::on(const ask::SearchFocused&) { focus_search = false; }

void App::on(const ask::FrameWithin& asked) { request_frame_after(asked.delay); }

void App::on(const ask::OpenWebPage& asked) {
  // Without an open_link handler the request does nothing.
  if (env_.open_link) env_.open_link(asked.address);
}

void App::on(const ask::CopyText& asked) {
  // The notice is pushed together with the clipboard request, without waiting for the window to
  // carry it out.
  window_requests.clipboard = asked.text;
  push_toast(asked.notice, ToastKind::Info);
}

void App::on(const ask::ChoosePlayer& asked) { set_player_choice(asked.choice); }

void App::on(const ask::CustomPlayer& asked) { set_custom_player(asked.program); }

void App::on(const ask::AutoRefresh& asked) { set_auto_refresh(asked.on); }

void App::on(const ask::LiveAsHls& asked) { set_live_as_hls(asked.on); }

void App::on(const ask::BrowseCustomPlayer&) { choose_custom_player(); }

void App::on(const ask::LookForPlayers&) { look_for_players_again(); }

void App::on(const ask::OpenDataFolder&) { open_data_folder(); }

void App::on(const ask::AskClearWatchHistory&) { ask_clear_watch_history(); }

void App::on(const ask::ClearSavedPlaylistData&) { clear_saved_playlist_data(); }

void App::on(const ask::CheckForUpdates&) { spawn_update_check(UpdateAsker::User); }

// Only details_item is reset; the loaded details stay in their maps.
void App::on(const ask::CloseDetails&) { details_item.reset(); }

void App::on(const ask::BrowsePlaylistFile&) { browse_playlist_file(); }

void App::on(const ask::PlayClickedChannel&) { double_click_after_page_change(*this); }

void App::on(const ask::ForgetClickedChannel&) { clicked_channel.reset(); }

void App::on(const ask::PairingCardShown&) { pairing_card_visible(); }

// The number is stored unchecked; shown_season falls back to the first season when no season has
// it.
void App::on(const ask::ShowSeason& asked) { selected_season = asked.number; }

void App::on(const ask::EditorAnswer& asked) {
  // The close flag turns the dialog's close state into a bool for the App's handler.
  playlist_editor_result(asked.choice.submit, asked.choice.cancel, asked.close == DialogClose::Close);
}

void App::on(const ask::DeleteAnswer& asked) { delete_dialog_result(asked.choice, asked.close == DialogClose::Close); }

void App::on(const ask::UpdateAnswer& asked) { update_dialog_result(asked.choice, asked.close == DialogClose::Close); }

void App::on(const ask::ClearHistoryAnswer& asked) {
  clear_history_dialog_result(asked.choice, asked.close == DialogClose::Close);
}

}  // namespace kerno

#include "app/page_intents.hpp"

#include <type_traits>

#include "app/browse_rules.hpp"
#include "app/item_actions.hpp"
#include "app/library_views.hpp"
#include "app/playlist_texts.hpp"
#include "platform/desktop_opener.hpp"
#include "players/external_players.hpp"

namespace kerno {
namespace {

// Removes one entry of the whole watch history and saves at once.
void forget_watched(App& app, size_t position) {
  if (position >= app.store.recent.size()) return;
  app.store.recent.erase(app.store.recent.begin() + static_cast<std::ptrdiff_t>(position));
  app.save_library();
}

void select_channel(App& app, ItemIndex index) {
  if (!app.catalog || index >= app.catalog->live.items.size()) return;
  select_item(app.section_view(ItemKind::Live), app.catalog->live, index);
}

void edit_playlist(App& app, uint64_t id) {
  if (const Playlist* playlist = app.store.find_playlist(id)) app.playlist_form = edit_form_from_playlist(*playlist);
}

void run(App& app, ask::Command command) {
  switch (command) {
    case ask::Command::BrowseCustomPlayer: app.choose_custom_player(); break;
    case ask::Command::LookForPlayers: app.look_for_players_again(); break;
    case ask::Command::OpenDataFolder: app.open_data_folder(); break;
    case ask::Command::AskClearWatchHistory: app.ask_clear_watch_history(); break;
    case ask::Command::ClearSavedPlaylistData: app.clear_saved_playlist_data(); break;
    case ask::Command::CheckForUpdates: app.spawn_update_check(UpdateAsker::User); break;
    case ask::Command::CloseDetails: app.details_item.reset(); break;
    case ask::Command::BrowsePlaylistFile: app.browse_playlist_file(); break;
    case ask::Command::PlayClickedChannel: double_click_after_page_change(app); break;
    case ask::Command::ForgetClickedChannel: app.clicked_channel.reset(); break;
    case ask::Command::CheckPlayersInstalled: {
      app.players = detect_players();
      const PlayerCheck check = player_check_notice(app.players);
      app.push_toast(check.text, check.kind);
      break;
    }
    case ask::Command::PairingCardShown: app.pairing_card_visible(); break;
  }
}

}  // namespace

void App::apply(const PageIntent& intent) {
  std::visit(
      [this](const auto& asked) {
        using Asked = std::decay_t<decltype(asked)>;
        App& app = *this;
        if constexpr (std::is_same_v<Asked, ask::PlayItem>) {
          app.play_item(asked.item, asked.subtitle);
        } else if constexpr (std::is_same_v<Asked, ask::ShowDetails>) {
          app.fetch_item_details(asked.item);
        } else if constexpr (std::is_same_v<Asked, ask::OnItem>) {
          item_action(app, asked.item, asked.action, asked.shows == SelectShows::InLiveTv);
        } else if constexpr (std::is_same_v<Asked, ask::SelectChannel>) {
          select_channel(app, asked.index);
        } else if constexpr (std::is_same_v<Asked, ask::FetchGuide>) {
          app.fetch_epg(asked.stream_id);
        } else if constexpr (std::is_same_v<Asked, ask::FrameWithin>) {
          app.request_frame_after(asked.delay);
        } else if constexpr (std::is_same_v<Asked, ask::GoTo>) {
          app.screen = asked.screen;
        } else if constexpr (std::is_same_v<Asked, ask::FilterCategories>) {
          app.section_view(asked.kind).category_filter = asked.text;
        } else if constexpr (std::is_same_v<Asked, ask::ShowCategory>) {
          SectionViewState& view = app.section_view(asked.kind);
          view.category = asked.category;
          view.scroll_request = 0.0f;
        } else if constexpr (std::is_same_v<Asked, ask::FavoritesKind>) {
          app.favorites_filter = asked.kind;
        } else if constexpr (std::is_same_v<Asked, ask::OpenLiveCategory>) {
          open_live_category(app, asked.group);
        } else if constexpr (std::is_same_v<Asked, ask::SeeAll>) {
          search_see_all(app, asked.kind);
        } else if constexpr (std::is_same_v<Asked, ask::ForgetWatched>) {
          forget_watched(app, asked.position);
        } else if constexpr (std::is_same_v<Asked, ask::ClearPlaylistHistory>) {
          clear_history(app);
        } else if constexpr (std::is_same_v<Asked, ask::Notice>) {
          app.push_toast(asked.text, asked.kind);
        } else if constexpr (std::is_same_v<Asked, ask::NewPlaylist>) {
          app.playlist_form = new_form_on(asked.source);
        } else if constexpr (std::is_same_v<Asked, ask::EditPlaylist>) {
          edit_playlist(app, asked.id);
        } else if constexpr (std::is_same_v<Asked, ask::AskDeletePlaylist>) {
          app.pending_delete = asked.id;
        } else if constexpr (std::is_same_v<Asked, ask::RefreshPlaylist>) {
          app.refresh_playlist();
        } else if constexpr (std::is_same_v<Asked, ask::UsePlaylist>) {
          app.select_playlist(asked.id, LoadFrom::CacheFirst);
          app.screen = Screen::home();
        } else if constexpr (std::is_same_v<Asked, ask::SelectPlaylist>) {
          app.select_playlist(asked.id, LoadFrom::CacheFirst);
        } else if constexpr (std::is_same_v<Asked, ask::TypeSearch>) {
          app.search = asked.text;
          // Typing a search on these pages shows the results on Home.
          if (app.screen.kind == Screen::Kind::Playlists || app.screen.kind == Screen::Kind::Settings)
            app.screen = Screen::home();
        } else if constexpr (std::is_same_v<Asked, ask::ClearSearch>) {
          app.search.clear();
        } else if constexpr (std::is_same_v<Asked, ask::SearchFocused>) {
          app.focus_search = false;
        } else if constexpr (std::is_same_v<Asked, ask::OpenWebPage>) {
          // Failing to open a help page is not worth a word.
          (void)platform::open_link(asked.address);
        } else if constexpr (std::is_same_v<Asked, ask::CopyText>) {
          app.window_requests.clipboard = asked.text;
          app.push_toast(asked.notice, ToastKind::Info);
        } else if constexpr (std::is_same_v<Asked, ask::ChoosePlayer>) {
          app.set_player_choice(asked.choice);
        } else if constexpr (std::is_same_v<Asked, ask::CustomPlayer>) {
          app.set_custom_player(asked.program);
        } else if constexpr (std::is_same_v<Asked, ask::AutoRefresh>) {
          app.set_auto_refresh(asked.on);
        } else if constexpr (std::is_same_v<Asked, ask::LiveAsHls>) {
          app.set_live_as_hls(asked.on);
        } else if constexpr (std::is_same_v<Asked, ask::Run>) {
          run(app, asked.command);
        } else if constexpr (std::is_same_v<Asked, ask::ShowSeason>) {
          app.selected_season = asked.number;
        } else if constexpr (std::is_same_v<Asked, ask::EditorAnswer>) {
          app.playlist_editor_result(asked.choice.submit, asked.choice.cancel, asked.close == DialogClose::Close);
        } else if constexpr (std::is_same_v<Asked, ask::DeleteAnswer>) {
          app.delete_dialog_result(asked.choice, asked.close == DialogClose::Close);
        } else if constexpr (std::is_same_v<Asked, ask::UpdateAnswer>) {
          app.update_dialog_result(asked.choice, asked.close == DialogClose::Close);
        } else if constexpr (std::is_same_v<Asked, ask::ClearHistoryAnswer>) {
          app.clear_history_dialog_result(asked.choice, asked.close == DialogClose::Close);
        } else {
          static_assert(sizeof(Asked) == 0, "every intent is carried out");
        }
      },
      intent.asked);
}

}  // namespace kerno

/*
 * Names screens and item kinds for display and works out the player label: which player's name to
 * show and whether it is there. For Auto, the label follows a fixed order of preference.
 */
#include "app/screen_texts.hpp"

#include <filesystem>
#include <system_error>

#include "players/external_players.hpp"

namespace kerno {

std::string_view kind_display_name(ItemKind kind) {
  switch (kind) {
    case ItemKind::Live: return "Live TV";
    case ItemKind::Movie: return "Movies";
    case ItemKind::Series: return "Series";
  }
  // Reached only by a value outside the listed cases.
  return "Live TV";
}

std::string_view kind_display_name_lower(ItemKind kind) {
  switch (kind) {
    case ItemKind::Live: return "live tv";
    case ItemKind::Movie: return "movies";
    case ItemKind::Series: return "series";
  }
  return "live tv";
}

std::string_view screen_title(const App& app) {
  switch (app.screen.kind) {
    case Screen::Kind::Home: return "Home";
    case Screen::Kind::Browse: return kind_display_name(app.screen.browse);
    case Screen::Kind::Favorites: return "Favorites";
    case Screen::Kind::Recent: return "Recently watched";
    case Screen::Kind::Playlists: return "Playlists";
    case Screen::Kind::Settings: return "Settings";
    case Screen::Kind::Player: return "Now playing";
  }
  return "Home";
}

PlayerLabel player_label(const App& app) {
  const Settings& settings = app.store.settings;
  switch (settings.player) {
    // A chosen player is named even when it is missing; available reports whether it was found.
    case PlayerChoice::Builtin: return {"Kerno", app.builtin_player_expected()};
    case PlayerChoice::Vlc: return {"VLC", app.players.vlc.has_value()};
    case PlayerChoice::Mpv: return {"mpv", app.players.mpv.has_value()};
    case PlayerChoice::Custom: {
      std::error_code error;
      // With an error_code, a filesystem error counts as missing rather than throwing. An empty
      // path is never checked.
      const bool exists = !settings.custom_player.empty() &&
                          std::filesystem::exists(std::filesystem::path(settings.custom_player), error);
      return {program_display_name(settings.custom_player, "custom player"), exists};
    }
    case PlayerChoice::System: return {"default app", false};
    case PlayerChoice::Auto: break;
  }
  // Auto prefers the built-in player, then VLC, then mpv, then the default app.
  if (app.builtin_player_expected()) return {"Kerno", true};
  if (app.players.vlc) return {"VLC", true};
  if (app.players.mpv) return {"mpv", true};
  return {"default app", false};
}

}  // namespace kerno

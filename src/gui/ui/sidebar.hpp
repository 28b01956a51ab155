#pragma once
// The column at the left of every screen but the player: brand, playlist
// selector, navigation and the player status.

#include <cstdint>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/intents.hpp"
#include "theme/textures.hpp"

namespace kerno {

inline constexpr float kSidebarWidth = 240.0f;

// The selector card's second line.
struct PlaylistStatus {
  std::string text;
  bool error = false;  // drawn in the danger colour
};
PlaylistStatus playlist_status(const App& app, const Playlist* active);
// The counts beside "Live TV", "Movies", "Series" and "Favorites": none when 0
// or when there is no catalogue.
std::optional<std::string> section_badge(const App& app, ItemKind kind);
std::optional<std::string> favorites_badge(const App& app);
// The sidebar's player line: "Built-in player ready" or "Plays in {}".
std::string sidebar_player_line(const App& app);

// Draws the sidebar's content into the current window (the left panel).
void sidebar_panel(const App& app, const BrandTextures& brand, Intents& intents);

}  // namespace kerno

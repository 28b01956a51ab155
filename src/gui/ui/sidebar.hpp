#pragma once
// The column at the left of every screen but the player.

#include <cstdint>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/intents.hpp"
#include "theme/textures.hpp"

namespace kerno {

inline constexpr float kSidebarWidth = 240.0f;

struct PlaylistStatus {
  std::string text;
  bool error = false;  // drawn in the danger colour
};
PlaylistStatus playlist_status(const App& app, const Playlist* active);
// None when 0 or when there is no catalogue.
std::optional<std::string> section_badge(const App& app, ItemKind kind);
std::optional<std::string> favorites_badge(const App& app);
// "Built-in player ready" or "Plays in {}".
std::string sidebar_player_line(const App& app);

void sidebar_panel(const App& app, const BrandTextures& brand, Intents& intents);

}  // namespace kerno

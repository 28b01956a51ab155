#pragma once
// Names the sidebar, the top bar and the pages show for the App's state:
// page titles, the sections' names and the chosen player.

#include <string>
#include <string_view>

#include "app/app.hpp"

namespace kerno {

// The title of the App's page.
std::string_view screen_title(const App& app);
// "Live TV", "Movies", "Series".
std::string_view kind_display_name(ItemKind kind);
// The same in lower case, for hints and empty states.
std::string_view kind_display_name_lower(ItemKind kind);

// The chosen player's display name and whether it can play now.
struct PlayerLabel {
  std::string name;
  bool available = false;
};
PlayerLabel player_label(const App& app);

}  // namespace kerno

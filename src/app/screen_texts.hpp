/*
 * Declares screen and item-kind titles, and the player label: the name to show and whether that
 * player can be found.
 */
#pragma once

#include <string>
#include <string_view>

#include "app/app.hpp"

namespace kerno {

std::string_view screen_title(const App& app);
std::string_view kind_display_name(ItemKind kind);
std::string_view kind_display_name_lower(ItemKind kind);

struct PlayerLabel {
  std::string name;
  bool available = false;
};
PlayerLabel player_label(const App& app);

}  // namespace kerno

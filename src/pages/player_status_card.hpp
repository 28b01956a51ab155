#pragma once
// The card telling which player streams open in, or that none was found.

#include "app/app.hpp"

namespace kerno {

// Always drawn (welcome and settings pages).
void player_status_card(App& app);
// Drawn only while the chosen player is unavailable unless `always_show`;
// otherwise it takes no space.
void player_status_card(App& app, bool always_show);

}  // namespace kerno

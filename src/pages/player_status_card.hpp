#pragma once
// The card telling which player streams open in, or that none was found.

#include "app/app.hpp"

namespace kerno {

void player_status_card(App& app);

}  // namespace kerno

#pragma once
// Drawn last in the frame. A click on a notice reaches what lies under it,
// except on one that waits to be dismissed, which has a ✖ for that.

#include <vector>

#include "app/app_types.hpp"
#include "app/intents.hpp"
#include "player_ui/player_ui.hpp"

namespace kerno {

// Oldest at the top; `offset` from the window's corner to the column's
// (notice_offset keeps it clear of the player's windows).
void notice_area(const std::vector<Toast>& toasts, NoticeOffset offset, Intents& intents);

}  // namespace kerno

// Placeholder until the player availability card lands: draws nothing.

#include "pages/player_status_card.hpp"

namespace kerno {

void player_status_card(App&) {}

}  // namespace kerno

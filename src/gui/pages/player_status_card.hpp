#pragma once
// The card telling which player streams open in, or that none was found.

#include <cstdint>

#include "app/app.hpp"
#include "app/intents.hpp"

namespace kerno {

enum class StatusCardShown : uint8_t { Always, WhileNoPlayer };
// Drawn always (the welcome page) or only while the chosen player is
// unavailable; otherwise it takes no space.
void player_status_card(const App& app, StatusCardShown shown, Intents& intents);

}  // namespace kerno

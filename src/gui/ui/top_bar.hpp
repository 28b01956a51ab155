#pragma once
// The strip across the top, right of the sidebar.

#include <string>

#include "app/app.hpp"
#include "app/intents.hpp"

namespace kerno {

inline constexpr float kTopBarHeight = 66.0f;

std::string search_hint(const App& app);

// The search box edits a copy of the App's search and reports the new text.
void top_bar_panel(const App& app, Intents& intents);

}  // namespace kerno

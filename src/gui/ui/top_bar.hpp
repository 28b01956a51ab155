#pragma once
// The strip across the top, right of the sidebar: the page title, and from
// the right the clock, the refresh control, the clear-search button and the
// search box.

#include <string>

#include "app/app.hpp"
#include "app/intents.hpp"

namespace kerno {

inline constexpr float kTopBarHeight = 66.0f;

// The search box's hint on the App's page ("🔍  Search live tv      Ctrl+F").
std::string search_hint(const App& app);

// Draws the bar into the current window (the top panel). The search box
// edits a copy of the App's search and reports the new text; a pending focus
// request is taken.
void top_bar_panel(const App& app, Intents& intents);

}  // namespace kerno

#pragma once
// The strip across the top, right of the sidebar: the page title, and from
// the right the clock, the refresh control, the clear-search button and the
// search box.

#include <string>

#include "app/app.hpp"

namespace kerno {

inline constexpr float kTopBarHeight = 66.0f;

struct TopBarIntents {
  bool refresh = false;
  bool clear_search = false;
  bool search_changed = false;  // the box's text changed this frame
};

// The search box's hint on the App's page ("🔍  Search live tv      Ctrl+F").
std::string search_hint(const App& app);

// Draws the bar into the current window (the top panel). The search text is
// edited in place and a pending focus request is consumed.
TopBarIntents top_bar_panel(App& app);
void apply_top_bar_intents(App& app, const TopBarIntents& intents);

}  // namespace kerno

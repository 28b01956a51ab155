#pragma once
// The window's frame around the pages: the sidebar at the left, the top bar
// above, the central panel in the rest. Each panel draws and records what the
// user asked for; the App changes once the frame is drawn.

#include "app/app.hpp"
#include "app/intents.hpp"
#include "ui/shell_parts.hpp"

namespace kerno {

// Lays out the three panels over the whole display for a screen other than
// the player's.
void draw_shell_panels(const App& app, ShellResources& resources, Intents& intents);

}  // namespace kerno

#pragma once
// The window's frame around the pages: the sidebar at the left, the top bar
// above, the central panel in the rest. Each panel draws and reports; the
// App changes once all three are drawn.

#include "app/app.hpp"
#include "pages/library_screens.hpp"
#include "ui/shell_parts.hpp"

namespace kerno {

inline constexpr ImU32 kSidebarFill = IM_COL32(12, 18, 46, 255);

// Lays out the three panels over the whole display for a screen other than
// the player's.
void draw_shell_panels(App& app, ShellResources& resources, const LibraryScreens& screens);

}  // namespace kerno

#pragma once
// Lets end-to-end tests click items by name: in builds with the test report,
// mark_item writes where the last drawn item is on the screen (a "rect" line,
// only when it moved); elsewhere it does nothing. Names have no spaces
// ("live-tv", "channel-3", "play-button").

#include <functional>
#include <string_view>

#include <imgui.h>

namespace kerno {

void mark_item(std::string_view name);
// The same for a rectangle that is not an item (a popup window's frame).
void mark_rect(std::string_view name, ImVec2 min, ImVec2 max);
void mark_window_rect(std::string_view name);
// Whether a mark goes anywhere (the report or an observer): callers that
// build the name first skip that when it goes nowhere.
bool marks_wanted();

// Headless frame tests watch the marks in-process: the observer sees every
// mark with the item's rectangle (window pixels). Empty: none.
using MarkObserver = std::function<void(std::string_view name, ImVec2 min, ImVec2 max)>;
void set_mark_observer(MarkObserver observer);

}  // namespace kerno

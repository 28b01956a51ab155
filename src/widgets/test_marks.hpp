#pragma once
// Lets end-to-end tests click items by name: in builds with the test report,
// mark_item writes where the last drawn item is on the screen (a "rect" line,
// only when it moved); elsewhere it does nothing. Names have no spaces
// ("live-tv", "channel-3", "play-button").

#include <string_view>

namespace kerno {

void mark_item(std::string_view name);

}  // namespace kerno

#pragma once
// Colour sums for tests of how readable the look is.

#include <imgui.h>

namespace kerno::testing {

// The contrast ratio of two opaque colours, as WCAG 2 defines it.
double contrast_ratio(ImU32 a, ImU32 b);
// `over`, drawn with its alpha on the opaque `under`, as the renderer blends them (opaque).
ImU32 blended(ImU32 over, ImU32 under);

}  // namespace kerno::testing

/*
 * Computes the WCAG 2 relative luminance and contrast ratio of packed ImU32 colours, and blends a
 * translucent colour over an opaque one by its alpha, rounding each channel. Each sRGB channel is
 * made linear before it is weighted.
 */
#include "support/colour_checks.hpp"

#include <algorithm>
#include <cmath>

namespace kerno::testing {
namespace {

unsigned channel(ImU32 colour, int shift) { return (colour >> shift) & 0xFFu; }

double luminance(ImU32 colour) {
  auto linear = [](unsigned value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(channel(colour, IM_COL32_R_SHIFT)) + 0.7152 * linear(channel(colour, IM_COL32_G_SHIFT)) +
         0.0722 * linear(channel(colour, IM_COL32_B_SHIFT));
}

}  // namespace

double contrast_ratio(ImU32 a, ImU32 b) {
  const double la = luminance(a), lb = luminance(b);
  // White has luminance 1 and black 0, so white on black gives 1.05 / 0.05 = 21, the highest
  // ratio, and any colour against itself gives 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ImU32 blended(ImU32 over, ImU32 under) {
  const double alpha = channel(over, IM_COL32_A_SHIFT) / 255.0;
  auto mix = [&](int shift) {
    // With over's alpha at 255 the result is over's own channel; at 0 it is under's.
    return static_cast<int>(std::lround(alpha * channel(over, shift) + (1.0 - alpha) * channel(under, shift)));
  };
  return IM_COL32(mix(IM_COL32_R_SHIFT), mix(IM_COL32_G_SHIFT), mix(IM_COL32_B_SHIFT), 255);
}

}  // namespace kerno::testing

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kerno {

// 8-bit RGBA pixels with straight alpha, row by row from the top.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width × height × 4
};

// Decodes an image file held in memory (PNG for the brand images); nothing
// when the bytes do not decode.
std::optional<RgbaImage> decode_png_image(std::span<const unsigned char> bytes);

}  // namespace kerno

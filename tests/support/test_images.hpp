#pragma once
// Small image files made at test time (nothing binary is kept in the tree).

#include <cstdint>
#include <string>
#include <vector>

namespace kerno::testing {

enum class ImageFormat { Png, Jpeg, Bmp, WebP };

// A width × height image of one opaque colour, encoded in `format`.
std::string solid_image(ImageFormat format, int width, int height, uint32_t rgb = 0x3366CC);

// A PNG whose header declares width × height while its data holds next to
// nothing: what a hostile host may send.
std::string png_declaring(int width, int height);

}  // namespace kerno::testing

namespace kerno::testing {

// Straight RGBA pixels of random colours and alpha, the same for the same seed.
std::vector<uint8_t> noise_pixels(int width, int height, uint32_t seed = 1);

// A PNG of 8-bit RGBA `pixels`, its rows stored in the seven passes of
// Adam7 when `interlaced`.
std::string rgba_png(const std::vector<uint8_t>& pixels, int width, int height, bool interlaced);

// A colour JPEG of gradients and a fine pattern: baseline when `scans` is
// 0, the encoder's usual progressive script when it is -1, otherwise that
// many progressive scans (the DC, then one AC coefficient of one component
// each, at most 190). `full_chroma`: colour at full resolution (4:4:4)
// rather than 4:2:0.
std::string pattern_jpeg(int width, int height, int scans, bool full_chroma = false);

}  // namespace kerno::testing

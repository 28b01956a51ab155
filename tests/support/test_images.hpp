#pragma once
// Small image files made at test time (nothing binary is kept in the tree).

#include <cstdint>
#include <string>

namespace kerno::testing {

enum class ImageFormat { Png, Jpeg, Bmp, WebP };

// A width × height image of one opaque colour, encoded in `format`.
std::string solid_image(ImageFormat format, int width, int height, uint32_t rgb = 0x3366CC);

// A PNG whose header declares width × height while its data holds next to
// nothing: what a hostile host may send.
std::string png_declaring(int width, int height);

}  // namespace kerno::testing

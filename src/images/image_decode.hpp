#pragma once
// Decoding posters and logos: PNG, JPEG, GIF (first frame) and BMP through
// stb_image, WebP through libwebp. Runs on the loader's workers, never on the
// interface thread.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kerno {

// 8-bit RGBA with straight alpha, row by row from the top.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width × height × 4
};

// Images from any host are refused before decoding when their header
// declares a side longer than this (a small file can declare a huge canvas).
inline constexpr int kMaxImageSide = 4096;
// Decoded posters are reduced to fit this box.
inline constexpr int kPosterBox = 320;

// The width and height the header declares; none when the format is not
// recognised.
std::optional<std::pair<int, int>> image_header_size(std::span<const unsigned char> bytes);

// Decodes an image of any supported format; none when the bytes do not
// decode or the header declares a side above kMaxImageSide.
std::optional<DecodedImage> decode_image(std::span<const unsigned char> bytes);

// The size that fits width × height into box × box with the aspect ratio
// kept; sizes within the box stay as they are.
std::pair<int, int> fit_into_box(int width, int height, int box);

// Box-averaged reduction (each target pixel is the mean of the source pixels
// it covers). The target is not larger than the source.
DecodedImage reduce_image(const DecodedImage& image, int width, int height);

// decode_image, then reduce_image to fit kPosterBox.
std::optional<DecodedImage> decode_poster(std::span<const unsigned char> bytes);

}  // namespace kerno

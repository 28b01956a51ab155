#pragma once
// Decoding posters, logos and the brand images: JPEG through TurboJPEG, PNG
// through libspng, GIF (first frame) through giflib, WebP through libwebp and
// uncompressed BMP through a small reader of our own. Every poster comes from
// a provider's host, so only decoders that are fuzzed continuously see its
// bytes. Runs on the loader's workers, never on the interface thread.

#include <cstddef>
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
// No decoder output buffer is ever larger than this.
inline constexpr std::size_t kMaxDecodedBytes = std::size_t{kMaxImageSide} * kMaxImageSide * 4;
// Decoded posters are reduced to fit this box.
inline constexpr int kPosterBox = 320;

// The width and height the header declares, read by the format's own
// decoder; none when the format is not recognised or the header is broken.
std::optional<std::pair<int, int>> image_header_size(std::span<const unsigned char> bytes);

// Decodes an image of any supported format at its full size; none when the
// bytes do not decode or the header declares a side above kMaxImageSide.
std::optional<DecodedImage> decode_image(std::span<const unsigned char> bytes);

// The size that fits width × height into box × box with the aspect ratio
// kept; sizes within the box stay as they are.
std::pair<int, int> fit_into_box(int width, int height, int box);

// Box-averaged reduction (each target pixel is the mean of the source pixels
// it covers). The target is not larger than the source.
DecodedImage reduce_image(const DecodedImage& image, int width, int height);

// Decodes and reduces to fit kPosterBox. A large JPEG is decoded at 1/2, 1/4
// or 1/8 of its size when that still covers the box.
std::optional<DecodedImage> decode_poster(std::span<const unsigned char> bytes);

}  // namespace kerno

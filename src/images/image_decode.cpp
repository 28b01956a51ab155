#include "images/image_decode.hpp"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include <stb_image.h>
#include <webp/decode.h>

namespace kerno {
namespace {

bool is_webp(std::span<const unsigned char> bytes) {
  return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

bool within_limit(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

std::optional<DecodedImage> decode_webp(std::span<const unsigned char> bytes) {
  int width = 0, height = 0;
  if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height) || !within_limit(width, height)) return std::nullopt;
  std::unique_ptr<uint8_t, decltype(&WebPFree)> pixels(WebPDecodeRGBA(bytes.data(), bytes.size(), &width, &height),
                                                       &WebPFree);
  if (!pixels || !within_limit(width, height)) return std::nullopt;
  DecodedImage image{width, height, {}};
  image.pixels.assign(pixels.get(), pixels.get() + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  return image;
}

std::optional<DecodedImage> decode_stb(std::span<const unsigned char> bytes) {
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) || !within_limit(width, height))
    return std::nullopt;
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
      stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4), &stbi_image_free);
  if (!pixels || !within_limit(width, height)) return std::nullopt;
  DecodedImage image{width, height, {}};
  image.pixels.assign(pixels.get(), pixels.get() + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  return image;
}

}  // namespace

std::optional<std::pair<int, int>> image_header_size(std::span<const unsigned char> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  if (is_webp(bytes)) {
    if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) return std::nullopt;
  } else if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels)) {
    return std::nullopt;
  }
  return std::pair{width, height};
}

std::optional<DecodedImage> decode_image(std::span<const unsigned char> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  return is_webp(bytes) ? decode_webp(bytes) : decode_stb(bytes);
}

std::pair<int, int> fit_into_box(int width, int height, int box) {
  if (width <= box && height <= box) return {width, height};
  const double ratio = std::min(static_cast<double>(box) / width, static_cast<double>(box) / height);
  const auto scaled = [ratio](int side) { return std::max(1, static_cast<int>(std::lround(side * ratio))); };
  return {scaled(width), scaled(height)};
}

DecodedImage reduce_image(const DecodedImage& image, int width, int height) {
  DecodedImage out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)};
  for (int y = 0; y < height; ++y) {
    const int y0 = static_cast<int>(static_cast<int64_t>(y) * image.height / height);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * image.height / height));
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(static_cast<int64_t>(x) * image.width / width);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * image.width / width));
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* row = image.pixels.data() + (static_cast<size_t>(sy) * image.width + x0) * 4;
        for (int sx = x0; sx < x1; ++sx, row += 4)
          for (int c = 0; c < 4; ++c) sum[c] += row[c];
      }
      const uint32_t count = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
      uint8_t* target = out.pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
      for (int c = 0; c < 4; ++c) target[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return out;
}

std::optional<DecodedImage> decode_poster(std::span<const unsigned char> bytes) {
  std::optional<DecodedImage> image = decode_image(bytes);
  if (!image) return std::nullopt;
  const auto [width, height] = fit_into_box(image->width, image->height, kPosterBox);
  if (width == image->width && height == image->height) return image;
  return reduce_image(*image, width, height);
}

}  // namespace kerno

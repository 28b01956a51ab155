/*
 * Decodes with stb_image, always asking for four channels so the result is RGBA whatever the file
 * holds, then copies the pixels into the owned vector before the unique_ptr frees stb's buffer.
 */
#include "shell/png_image.hpp"

#include <climits>
#include <cstdlib>
#include <memory>

#include <stb_image.h>

namespace kerno {

std::optional<RgbaImage> decode_png_image(std::span<const unsigned char> bytes) {
  // stb takes the length as an int.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4),
      &stbi_image_free);
  if (!pixels || width <= 0 || height <= 0) return std::nullopt;
  RgbaImage image;
  image.width = width;
  image.height = height;
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  image.pixels.assign(pixels.get(), pixels.get() + size);
  return image;
}

}  // namespace kerno

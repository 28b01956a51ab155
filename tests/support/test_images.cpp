#include "support/test_images.hpp"

#include <cstring>
#include <vector>

#include <stb_image_write.h>
#include <webp/encode.h>
#include <zlib.h>

namespace kerno::testing {
namespace {

void append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

std::string solid_image(ImageFormat format, int width, int height, uint32_t rgb) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = static_cast<uint8_t>(rgb >> 16);
    pixels[i + 1] = static_cast<uint8_t>(rgb >> 8);
    pixels[i + 2] = static_cast<uint8_t>(rgb);
    pixels[i + 3] = 255;
  }
  std::string out;
  switch (format) {
    case ImageFormat::Png:
      stbi_write_png_to_func(append, &out, width, height, 4, pixels.data(), width * 4);
      break;
    case ImageFormat::Jpeg:
      stbi_write_jpg_to_func(append, &out, width, height, 4, pixels.data(), 90);
      break;
    case ImageFormat::Bmp:
      stbi_write_bmp_to_func(append, &out, width, height, 4, pixels.data());
      break;
    case ImageFormat::WebP: {
      uint8_t* encoded = nullptr;
      const size_t size = WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &encoded);
      out.assign(reinterpret_cast<const char*>(encoded), size);
      WebPFree(encoded);
      break;
    }
  }
  return out;
}

std::string png_declaring(int width, int height) {
  std::string png = solid_image(ImageFormat::Png, 1, 1);
  // IHDR's width and height follow the signature (8), length (4) and type (4).
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(static_cast<uint32_t>(width) >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(static_cast<uint32_t>(height) >> (24 - 8 * i));
  }
  // With its checksum mended, as a hostile host would send it: the chunk's
  // type and data (12 to 29), then the CRC.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(static_cast<uint32_t>(crc) >> (24 - 8 * i));
  return png;
}

}  // namespace kerno::testing

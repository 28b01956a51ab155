/*
 * Builds image files in memory for tests: solid colours through stb_image_write or libwebp, and
 * PNGs and JPEGs assembled by hand where a test needs a particular layout. Pixel buffers are
 * straight RGBA, four bytes a pixel, row after row, as solid_image and rgba_png both read them and
 * noise_pixels makes them. PNG chunks are framed by put_chunk with zlib's crc32, and pattern_jpeg
 * hands RGB pixels and a scan script to encode_rgb_jpeg.
 */
#include "support/test_images.hpp"

#include "support/jpeg_encode.hpp"

#include <cstring>
#include <random>
#include <vector>

#include <stb_image_write.h>
#include <webp/encode.h>
#include <zlib.h>

namespace kerno::testing {
namespace {

// Output callback for stb_image_write: context is the std::string being filled, and each piece the
// encoder emits is appended to it in order.
void append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

std::string solid_image(ImageFormat format, int width, int height, uint32_t rgb) {
  // rgb is 0xRRGGBB, so 0x3366CC gives red 0x33, green 0x66 and blue 0xCC; alpha is always fully
  // opaque.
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
      // The lossless encoder allocates its own buffer, whose bytes are copied into out before
      // WebPFree releases it.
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

namespace kerno::testing {

std::vector<uint8_t> noise_pixels(int width, int height, uint32_t seed) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  std::mt19937 random(seed);
  // Each byte keeps the low eight bits of one draw, so the same seed yields the same bytes.
  for (uint8_t& byte : pixels) byte = static_cast<uint8_t>(random());
  return pixels;
}

namespace {

void put_u32_be(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void put_chunk(std::string& out, const char* type, const std::string& data) {
  // A chunk's length counts only its data, while the CRC covers the four type bytes and the data.
  put_u32_be(out, static_cast<uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  put_u32_be(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                              static_cast<uInt>(typed.size()))));
}

}  // namespace

std::string rgba_png(const std::vector<uint8_t>& pixels, int width, int height, bool interlaced) {
  // Rows of the raw stream, each behind a filter byte 0 (none).
  std::string raw;
  const auto add_pass = [&](int x0, int y0, int dx, int dy) {
    for (int y = y0; y < height; y += dy) {
      // A pass whose first column lies past the image has no rows, so no filter byte is written
      // for it: with width 3 the second pass, starting at column 4, is empty.
      if (x0 >= width) return;
      raw.push_back(0);
      for (int x = x0; x < width; x += dx)
        raw.append(reinterpret_cast<const char*>(pixels.data()) + (static_cast<size_t>(y) * width + x) * 4, 4);
    }
  };
  if (interlaced) {
    static constexpr int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& pass : kPass) add_pass(pass[0], pass[1], pass[2], pass[3]);
  } else {
    add_pass(0, 0, 1, 1);
  }
  // compress needs a buffer of at least compressBound bytes and replaces packed_size with the
  // length it wrote, which the resize then keeps.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  packed.resize(packed_size);

  std::string png("\x89PNG\r\n\x1A\n", 8), header;
  put_u32_be(header, static_cast<uint32_t>(width));
  put_u32_be(header, static_cast<uint32_t>(height));
  header += std::string("\x08\x06\x00\x00", 4);  // 8-bit RGBA, deflate, adaptive filters
  header.push_back(interlaced ? 1 : 0);
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", packed);
  put_chunk(png, "IEND", "");
  return png;
}

std::string pattern_jpeg(int width, int height, int scans, bool full_chroma) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
      p[0] = static_cast<uint8_t>(x * 255 / width), p[1] = static_cast<uint8_t>(y * 255 / height);
      p[2] = static_cast<uint8_t>((x ^ y) & 0xFF);
    }
  std::vector<jpeg_scan_info> script;
  if (scans > 0) {
    jpeg_scan_info dc{};
    dc.comps_in_scan = 3;
    dc.component_index[0] = 0, dc.component_index[1] = 1, dc.component_index[2] = 2;
    script.push_back(dc);
    // After the one DC scan of all three components, each AC coefficient k gets one scan per
    // component until `scans` is reached: scans 5 gives the DC, k 1 for components 0, 1 and 2,
    // then k 2 for component 0. Coefficients 1 to 63 allow at most 190 scans.
    for (int k = 1; static_cast<int>(script.size()) < scans && k < DCTSIZE2; ++k)
      for (int component = 0; component < 3 && static_cast<int>(script.size()) < scans; ++component) {
        jpeg_scan_info ac{};
        ac.comps_in_scan = 1;
        ac.component_index[0] = component;
        ac.Ss = ac.Se = k;
        script.push_back(ac);
      }
  }
  // scans -1 leaves the script empty and sets the flag instead; scans 0 sends neither.
  return encode_rgb_jpeg(rgb, width, height, full_chroma, scans == -1, script);
}

}  // namespace kerno::testing

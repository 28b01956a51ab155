#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "images/image_decode.hpp"
#include "support/test_images.hpp"

namespace kerno {
namespace {

using testing::ImageFormat;
using testing::solid_image;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::span<const unsigned char> bytes_of(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

void put_u16_le(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

TEST(ImageDecode, FilesThatBrokeThePreviousDecoderGiveNoImage) {
  for (const char* name : {"huffman-counts-388.jpg", "huffman-overflow.jpg"}) {
    SCOPED_TRACE(name);
    const std::string bytes = read_file(std::filesystem::path(KERNO_FIXTURES) / "images" / name);
    ASSERT_FALSE(bytes.empty());
    EXPECT_FALSE(decode_poster(bytes_of(bytes)));
    EXPECT_FALSE(decode_image(bytes_of(bytes)));
  }
}

// Seeds of the image fuzz target, made with ImageMagick; the expected
// pixels are ImageMagick's own reading of them.
TEST(ImageDecode, EachDecoderGivesStraightRgbaOfTheFirstFrame) {
  struct Case {
    const char* file;
    int width, height;
    int x, y;
    uint8_t r, g, b, a;
  };
  const Case cases[] = {
      {"transparent-interlaced.gif", 20, 10, 0, 0, 0, 0, 0, 0},
      {"transparent-interlaced.gif", 20, 10, 5, 5, 0, 0, 255, 255},
      {"animated.gif", 20, 10, 3, 3, 255, 0, 0, 255},  // the first frame is red, the second blue
      {"offset.gif", 30, 20, 0, 0, 0, 0, 0, 0},       // the frame starts at (8, 5) on its canvas
      {"offset.gif", 30, 20, 10, 8, 0, 255, 0, 255},
      {"cmyk.jpg", 16, 16, 0, 0, 255, 0, 0, 255},
      {"rgba32.bmp", 10, 7, 3, 3, 255, 0, 0, 255},
      {"rgba32.bmp", 10, 7, 0, 0, 0, 0, 0, 0},
      {"rgb24.bmp", 10, 7, 0, 0, 255, 0, 0, 255},  // stored bottom row first
      {"rgb24.bmp", 10, 7, 9, 6, 0, 0, 255, 255},
      {"gray.png", 16, 8, 0, 7, 255, 255, 255, 255},
      {"palette.png", 24, 16, 0, 0, 229, 0, 25, 255},
      {"rgba.png", 24, 16, 0, 0, 0, 0, 0, 0},
      {"rgba.png", 24, 16, 12, 8, 255, 0, 0, 255},
      {"lossless.webp", 12, 10, 0, 0, 255, 0, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.file << " at " << c.x << "," << c.y);
    const std::string bytes = read_file(std::filesystem::path(KERNO_FUZZ_CORPUS) / "image" / c.file);
    const std::optional<DecodedImage> image = decode_image(bytes_of(bytes));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    ASSERT_EQ(image->pixels.size(), static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4);
    const uint8_t* p = image->pixels.data() + (static_cast<size_t>(c.y) * image->width + c.x) * 4;
    EXPECT_NEAR(p[0], c.r, 4);  // JPEG within its loss
    EXPECT_NEAR(p[1], c.g, 4);
    EXPECT_NEAR(p[2], c.b, 4);
    EXPECT_EQ(p[3], c.a);
  }
}

TEST(ImageDecode, EveryFormatsHeaderIsCheckedBeforeDecoding) {
  // Each file declares 5000 × 9 in its own header; its data is for 8 × 8.
  std::string jpeg = solid_image(ImageFormat::Jpeg, 8, 8);
  const size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  jpeg[sof + 5] = 0, jpeg[sof + 6] = 9;                           // height, big-endian
  jpeg[sof + 7] = static_cast<char>(5000 >> 8), jpeg[sof + 8] = static_cast<char>(5000 & 0xFF);
  std::string gif = read_file(std::filesystem::path(KERNO_FUZZ_CORPUS) / "image" / "first.gif");
  put_u16_le(gif, 6, 5000), put_u16_le(gif, 8, 9);
  std::string bmp = solid_image(ImageFormat::Bmp, 8, 8);
  put_u16_le(bmp, 18, 5000 & 0xFFFF), put_u16_le(bmp, 22, 9);
  for (const std::string* bytes : {&jpeg, &gif, &bmp}) {
    const auto header = image_header_size(bytes_of(*bytes));
    ASSERT_TRUE(header);
    EXPECT_EQ(*header, std::pair(5000, 9));
    EXPECT_FALSE(decode_image(bytes_of(*bytes)));
    EXPECT_FALSE(decode_poster(bytes_of(*bytes)));
  }
}

TEST(ImageDecode, BrokenOrUnsupportedBmpGivesNoImage) {
  const std::string good = solid_image(ImageFormat::Bmp, 8, 8);
  ASSERT_TRUE(decode_image(bytes_of(good)));
  std::string rle = good, palette = good, negative_width = good, far_pixels = good;
  put_u16_le(rle, 30, 1);       // BI_RLE8
  put_u16_le(palette, 28, 8);   // 8 bits a pixel
  negative_width[21] = '\xFF';  // width's top byte: negative
  put_u16_le(far_pixels, 10, 0xFFFF);
  const std::string broken[] = {good.substr(0, good.size() - 1), good.substr(0, 30), rle, palette, negative_width,
                                far_pixels};
  for (const std::string& bytes : broken) EXPECT_FALSE(decode_image(bytes_of(bytes)));
}

}  // namespace
}  // namespace kerno

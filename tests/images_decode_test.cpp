#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "images/image_decode.hpp"
#include "support/test_images.hpp"
#include "support/wait.hpp"

#include <stb_image_write.h>

namespace kerno {
namespace {

using testing::ImageFormat;
using testing::wait_until;
using testing::pattern_jpeg;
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

// Small hostile files that cost the earlier decoder seconds of CPU and
// hundreds of megabytes each: a progressive JPEG's coefficients or a declared
// canvas are refused on the header's word, before the budget is touched.
TEST(ImageDecode, CostlyFilesAreRefusedBeforeAnythingIsReserved) {
  for (const char* name : {"jpeg-490-scans-4096.jpg", "jpeg-489-scans-cmyk-4096.jpg", "jpeg-601-scans-4096.jpg",
                           "jpeg-progressive-cmyk-4096-header-only.jpg", "trunc-header-png-bomb-4096-rgba8.png",
                           "bmp-4096-topdown-1KiB-data.bmp"}) {
    SCOPED_TRACE(name);
    const std::string bytes = read_file(std::filesystem::path(KERNO_FIXTURES) / "images" / "costly" / name);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(image_header_size(bytes_of(bytes)), std::pair(4096, 4096));
    DecodeBudget budget(kPosterDecodeBudget);
    EXPECT_FALSE(decode_poster(bytes_of(bytes), budget));
    EXPECT_EQ(budget.peak(), 0u);
    EXPECT_FALSE(decode_image(bytes_of(bytes)));
  }
}

TEST(ImageDecode, ProgressiveJpegIsRefusedWhenItsCoefficientsWouldPassTheMemoryLimit) {
  // At 4:4:4 a progressive file keeps 3 × 128 bytes per 8 × 8 block until its
  // last scan: 2048² needs 24 MiB, 2400² 33 MiB.
  DecodeBudget budget(kPosterDecodeBudget);
  const std::optional<DecodedImage> within = decode_poster(bytes_of(pattern_jpeg(2048, 2048, -1, true)), budget);
  ASSERT_TRUE(within);
  EXPECT_EQ(within->width, 320);
  EXPECT_GT(budget.peak(), size_t{24} << 20);
  EXPECT_LE(budget.peak(), kMaxDecodeMemory);
  EXPECT_FALSE(decode_poster(bytes_of(pattern_jpeg(2400, 2400, -1, true)), budget));
}

TEST(ImageDecode, JpegOfMoreScansThanTheLimitGivesNoImage) {
  // Small enough to be decoded at full size, so that every scan is read.
  EXPECT_TRUE(decode_poster(bytes_of(pattern_jpeg(64, 48, kMaxJpegScans))));
  EXPECT_TRUE(decode_image(bytes_of(pattern_jpeg(64, 48, kMaxJpegScans))));
  EXPECT_FALSE(decode_poster(bytes_of(pattern_jpeg(64, 48, kMaxJpegScans + 1))));
  EXPECT_FALSE(decode_image(bytes_of(pattern_jpeg(64, 48, kMaxJpegScans + 1))));
}

// A scaled progressive decode stops reading once the coefficients its
// output uses are whole; the pixels are those of reading every scan.
TEST(ImageDecode, ScaledProgressiveJpegLooksAsIfEveryScanWereRead) {
  for (const auto& [width, height, full_chroma] : {std::tuple(2600, 1700, false), std::tuple(2600, 1700, true),
                                                  std::tuple(1400, 900, false), std::tuple(700, 500, true)}) {
    SCOPED_TRACE(::testing::Message() << width << "x" << height << (full_chroma ? " 4:4:4" : " 4:2:0"));
    const std::optional<DecodedImage> baseline = decode_poster(bytes_of(pattern_jpeg(width, height, 0, full_chroma)));
    const std::optional<DecodedImage> progressive =
        decode_poster(bytes_of(pattern_jpeg(width, height, -1, full_chroma)));
    ASSERT_TRUE(baseline && progressive);
    ASSERT_EQ(progressive->width, baseline->width);
    ASSERT_EQ(progressive->height, baseline->height);
    // Once its scans are all in, a progressive file holds exactly the
    // baseline file's coefficients: the same pixels.
    EXPECT_TRUE(progressive->pixels == baseline->pixels);
  }
}

// Where the data stops: the first scan's header.
size_t first_scan_data(const std::string& jpeg) {
  const size_t sos = jpeg.find("\xFF\xDA");
  if (sos == std::string::npos) return 0;
  return sos + 2 + (static_cast<uint8_t>(jpeg[sos + 2]) << 8 | static_cast<uint8_t>(jpeg[sos + 3]));
}

TEST(ImageDecode, JpegCutShortGivesThePictureItGotButAHeaderWithoutDataGivesNone) {
  // Cut in the middle of its data, the rows it got are there.
  const std::string top = solid_image(ImageFormat::Jpeg, 64, 64, 0xDD2222);
  const size_t data = first_scan_data(top);
  ASSERT_GT(data, 0u);
  const std::string cut = top.substr(0, data + (top.size() - data) / 2);
  for (const auto& image : {decode_image(bytes_of(cut)), decode_poster(bytes_of(cut))}) {
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 64);
    EXPECT_NEAR(image->pixels[0], 0xDD, 4);
    EXPECT_NEAR(image->pixels[1], 0x22, 4);
  }
  for (const std::string& empty : {top.substr(0, data), top.substr(0, data) + "\xFF\xD9"}) {
    EXPECT_FALSE(decode_image(bytes_of(empty)));
    EXPECT_FALSE(decode_poster(bytes_of(empty)));
  }
}

// Posters are reduced as their rows arrive, never held at full size: the
// pixels are the box averages of the full image all the same.
TEST(ImageDecode, PostersAreTheBoxAveragesOfTheFullImage) {
  const int width = 700, height = 450;
  const std::vector<uint8_t> pixels = testing::noise_pixels(width, height);
  std::string bmp;
  stbi_write_bmp_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
      },
      &bmp, width, height, 4, pixels.data());
  const std::pair<const char*, std::string> cases[] = {
      {"png", testing::rgba_png(pixels, width, height, false)},
      {"interlaced png", testing::rgba_png(pixels, width, height, true)},
      {"bmp", bmp},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const std::optional<DecodedImage> full = decode_image(bytes_of(bytes));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->pixels, pixels);
    const std::optional<DecodedImage> poster = decode_poster(bytes_of(bytes));
    ASSERT_TRUE(poster);
    const DecodedImage expected = reduce_image(*full, 320, 206);
    EXPECT_EQ(poster->width, expected.width);
    EXPECT_EQ(poster->height, expected.height);
    EXPECT_TRUE(poster->pixels == expected.pixels);
  }
}

TEST(ImageDecode, PngWhoseDataCannotHoldItsDeclaredRowsIsRefusedUnreserved) {
  // 2000 × 2000 RGBA needs 16 MB of rows; deflate cannot make them from 4 KB.
  const std::vector<uint8_t> pixels = testing::noise_pixels(32, 32);
  std::string png = testing::rgba_png(pixels, 32, 32, false);
  png = testing::png_declaring(2000, 2000).substr(0, 33) + png.substr(33);
  DecodeBudget budget(kPosterDecodeBudget);
  EXPECT_FALSE(decode_poster(bytes_of(png), budget));
  EXPECT_EQ(budget.peak(), 0u);
}

TEST(DecodeBudget, ASeventhDecodeWaitsForRoomInsteadOfAllocating) {
  const size_t share = size_t{8} << 20;
  DecodeBudget budget(6 * share);
  std::vector<DecodeBudget::Reservation> in_flight;
  for (int i = 0; i < 6; ++i) in_flight.push_back(budget.reserve(share));
  ASSERT_EQ(budget.peak(), budget.total());

  const std::string poster = solid_image(ImageFormat::Png, 1000, 500);
  std::optional<DecodedImage> image;
  std::atomic<bool> done{false};
  std::thread seventh([&] {
    image = decode_poster(bytes_of(poster), budget);
    done = true;
  });
  const bool waited = wait_until([&] { return budget.waiting() == 1; });
  EXPECT_TRUE(waited);
  EXPECT_FALSE(done);
  EXPECT_EQ(budget.peak(), budget.total());

  in_flight.pop_back();  // one decode ends
  const bool finished = wait_until([&] { return done.load(); });
  if (!finished) in_flight.clear();  // let it go before the join
  seventh.join();
  ASSERT_TRUE(finished);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 320);
  EXPECT_EQ(budget.waiting(), 0u);
  EXPECT_EQ(budget.peak(), budget.total());

  // The seventh gave its share back: another fits beside the five at once.
  std::atomic<bool> reserved{false};
  std::thread eighth([&] {
    const DecodeBudget::Reservation fits = budget.reserve(share);
    reserved = true;
  });
  const bool fitted = wait_until([&] { return reserved.load(); });
  if (!fitted) in_flight.clear();
  eighth.join();
  EXPECT_TRUE(fitted);
}

}  // namespace
}  // namespace kerno

/*
 * Decodes the embedded brand icon and logo and checks each one's size, a buffer of four bytes per
 * pixel, and the alpha at the top-left corner and at a point inside the mark. It then checks that
 * a truncated file, uniform filler bytes and empty input each give no image.
 */
#include <gtest/gtest.h>

#include <vector>

#include "images/image_decode.hpp"
#include "theme/assets.hpp"

namespace kerno {
namespace {

TEST(DecodeBrandImage, BrandImagesDecodeToStraightRgba) {
  struct Case {
    std::span<const unsigned char> bytes;
    int width, height;
    int mark_x, mark_y;  // a point inside the brand mark
  };
  for (const Case& c :
       {Case{assets::brand_icon_png(), 512, 512, 256, 256}, Case{assets::brand_logo_png(), 451, 333, 225, 88}}) {
    const std::optional<DecodedImage> image = decode_image(c.bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    ASSERT_EQ(image->pixels.size(), static_cast<std::size_t>(c.width) * c.height * 4);
    // The corner is transparent, the mark opaque.
    EXPECT_EQ(image->pixels[3], 0);
    // Byte offset of the mark's pixel, with rows of `width` pixels and four bytes each, so alpha
    // sits at +3; for the icon that is (256·512+256)·4 = 525312.
    const std::size_t mark = (static_cast<std::size_t>(c.mark_y) * c.width + c.mark_x) * 4;
    EXPECT_EQ(image->pixels[mark + 3], 255);
  }
}

TEST(DecodeBrandImage, BrokenBytesGiveNoImage) {
  const std::span<const unsigned char> icon = assets::brand_icon_png();
  const std::vector<unsigned char> truncated(icon.begin(), icon.begin() + 40);
  const std::vector<unsigned char> garbage(300, 0x5a);
  EXPECT_FALSE(decode_image(truncated));
  EXPECT_FALSE(decode_image(garbage));
  EXPECT_FALSE(decode_image({}));
}

}  // namespace
}  // namespace kerno

/*
 * Checks the dark scheme's widget metrics and window colour on a bare ImGuiStyle, and that
 * load_brand_textures passes both brand images to the upload callback at their pixel sizes, logo
 * first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "theme/textures.hpp"
#include "theme/theme.hpp"

namespace kerno {
namespace {

TEST(ThemeStyle, WidgetsDoNotGrowAndReachTheInteractiveHeight) {
  ImGuiStyle style;
  apply_dark_scheme(style);
  apply_text_styles(style);
  // Body text plus the frame's padding above and below must reach kInteractiveHeight, so a one-row
  // widget is tall enough to hit.
  EXPECT_GE(kBodySize + 2 * style.FramePadding.y, kInteractiveHeight);
  EXPECT_EQ(style.FrameBorderSize, 0.0f);
  const ImVec4 window = style.Colors[ImGuiCol_WindowBg];
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(window), IM_COL32(21, 29, 69, 255));
}

TEST(Brand, BothImagesDecodeAtTheirSizes) {
  static std::vector<std::pair<int, int>> uploads;
  uploads.clear();
  const BrandTextures brand = load_brand_textures([](int width, int height, const std::uint8_t* rgba) -> TextureHandle {
    uploads.emplace_back(width, height);
    EXPECT_NE(rgba, nullptr);
    auto texture = std::make_shared<Texture>();
    texture->width = width;
    texture->height = height;
    return texture;
  });
  ASSERT_TRUE(brand.logo && brand.icon);
  // The comparison is order-sensitive: the logo's upload must come before the icon's.
  EXPECT_EQ(uploads, (std::vector<std::pair<int, int>>{{451, 333}, {512, 512}}));
}

}  // namespace
}  // namespace kerno

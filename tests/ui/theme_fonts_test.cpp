#include <gtest/gtest.h>

#include <vector>

#include <imgui_internal.h>

#include "theme/textures.hpp"
#include "theme/theme.hpp"

namespace kerno {
namespace {

std::vector<ImWchar> code_points(const char* text) {
  std::vector<ImWchar> points;
  for (const char* at = text; *at;) {
    unsigned int c = 0;
    at += ImTextCharFromUtf8(&c, at, nullptr);
    if (c != ' ') points.push_back(static_cast<ImWchar>(c));
  }
  return points;
}

// Every icon and symbol the interface writes, as it writes them.
constexpr const char* kInterfaceSymbols =
    "ℹ ▶ ★ ☆ 📋 🔄 ✖ ➕ ⭐ 🏠 📺 🎬 🎞 🕘 📂 ⚙ 🔍 🗑 › … • · “ ”"
    // the player's
    " ‹ ⏮ ⏪ ⏸ ⏩ ⏭ ⛶ 🎧 🔇 🔊 ✔ ⚠ ⟲ 💤 📷 − ×";

TEST(ThemeFonts, EveryBakedFontShowsEveryInterfaceSymbol) {
  FontLibrary fonts;
  fonts.configure(theme_font_setup());
  ASSERT_NE(fonts.bake_now(), nullptr);
  for (const FontSpec& spec : theme_font_setup().fonts) {
    if (spec.face == FontFace::Monospace) continue;
    const ImFont* font = fonts.get(spec.face, spec.size);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->FontSize, spec.size);
    for (ImWchar c : code_points(kInterfaceSymbols))
      EXPECT_NE(font->FindGlyphNoFallback(c), nullptr)
          << "U+" << std::hex << static_cast<unsigned>(c) << " at " << std::dec << spec.size;
  }
}

TEST(ThemeFonts, CatalogueScriptsAreBakedAtTheListSizesWhenACatalogueUsesThem) {
  FontLibrary fonts;
  fonts.configure(theme_font_setup());
  fonts.bake_now();
  const char* names = "東京テレビ 한국방송 قناة ערוץ दूरदर्शन ช่อง";
  const std::vector<ImWchar> wanted = code_points(names);
  EXPECT_EQ(fonts.get(FontFace::Regular, kBodySize)->FindGlyphNoFallback(wanted.front()), nullptr);
  ASSERT_TRUE(fonts.add_catalog_text(names));
  fonts.bake_now();
  for (const FontSpec& spec : theme_font_setup().fonts) {
    if (!spec.catalog_glyphs) continue;
    const ImFont* font = fonts.get(spec.face, spec.size);
    for (ImWchar c : wanted)
      EXPECT_NE(font->FindGlyphNoFallback(c), nullptr)
          << "U+" << std::hex << static_cast<unsigned>(c) << " at " << std::dec << spec.size;
  }
  // Sizes that never show names stay without them.
  EXPECT_EQ(fonts.get(FontFace::SemiBold, 26.0f)->FindGlyphNoFallback(wanted.front()), nullptr);
}

TEST(ThemeFonts, ThemeFontFindsTheBakedSizeAtOrAboveTheAskedOne) {
  FontLibrary fonts;
  fonts.configure(theme_font_setup());
  fonts.bake_now();
  use_font_library(&fonts);
  const std::pair<float, float> cases[] = {{14.0f, 14.0f}, {12.8f, 13.0f}, {20.0f, 24.0f}, {42.0f, 42.0f},
                                           {90.0f, 44.0f}, {1.0f, 12.0f}};
  for (const auto& [asked, baked] : cases) EXPECT_EQ(theme_font(FontFace::Regular, asked)->FontSize, baked) << asked;
  EXPECT_EQ(theme_font(FontFace::SemiBold, 22.0f)->FontSize, 22.0f);
  use_font_library(nullptr);
}

TEST(ThemeStyle, WidgetsDoNotGrowAndReachTheInteractiveHeight) {
  ImGuiStyle style;
  apply_dark_scheme(style);
  apply_text_styles(style);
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
  EXPECT_EQ(uploads, (std::vector<std::pair<int, int>>{{451, 333}, {512, 512}}));
}

}  // namespace
}  // namespace kerno

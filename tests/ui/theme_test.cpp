/*
 * Checks the theme on the toolkit's own style: buttons and text fields at the body size come out
 * exactly the interactive height with no border-coloured outline, the scheme's text colour keeps
 * at least 4.5:1 contrast on each surface colour it is drawn on, and decoding then uploading the
 * brand images hands the logo and the icon to the upload callback at their pixel sizes.
 */
#include <gtest/gtest.h>

#include <vector>

#include <imgui_internal.h>

#include "support/colour_checks.hpp"
#include "support/headless_ui.hpp"
#include "support/ui_checks.hpp"
#include "theme/palette.hpp"
#include "theme/textures.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"

namespace kerno {
namespace {

// Buttons and text fields at the body size are drawn the interactive height
// exactly (tall enough to hit, no taller), with no outline of their own.
TEST(ThemeStyle, ButtonsAndFieldsAreTheInteractiveHeightWithoutAnOutline) {
  testing::HeadlessUi ui;
  // Applied to the live context's style, not a copy, because the widgets drawn in the frame read
  // ImGui::GetStyle().
  apply_dark_scheme(ImGui::GetStyle());
  apply_text_styles(ImGui::GetStyle());
  char text[32] = "";
  std::vector<ImRect> drawn;
  ui.frame([&] {
    testing::in_window([&] {
      push_font(FontFace::Regular, kBodySize);
      // Away from the window's own edge.
      ImGui::SetCursorPos(ImVec2(40.0f, 40.0f));
      ImGui::Button("Play");
      // Item rects are collected inside the frame and checked only after it has ended.
      drawn.emplace_back(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      ImGui::SetCursorPosX(40.0f);
      ImGui::SetNextItemWidth(200.0f);
      ImGui::InputText("##field", text, sizeof text);
      drawn.emplace_back(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      pop_font();
    });
  });
  for (const ImRect& widget : drawn) {
    // FLOAT_EQ, not GE: a widget taller than kInteractiveHeight fails just as one shorter does.
    EXPECT_FLOAT_EQ(widget.GetHeight(), kInteractiveHeight);
    EXPECT_FALSE(testing::colour_box(palette::BORDER, widget.Min, widget.Max).found) << "an outline";
  }
}

// The scheme's text reads on every surface it is drawn on: at least 4.5:1.
TEST(ThemeStyle, TextReadsOnTheSchemesSurfaces) {
  ImGuiStyle style;
  apply_dark_scheme(style);
  const ImU32 text = ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_Text]);
  // Only the text colour is compared; each listed surface is a style colour text can sit on,
  // including hover, active and selection fills.
  for (const ImGuiCol surface : {ImGuiCol_WindowBg, ImGuiCol_PopupBg, ImGuiCol_FrameBg, ImGuiCol_Button,
                                 ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive, ImGuiCol_Header,
                                 ImGuiCol_HeaderHovered, ImGuiCol_TextSelectedBg}) {
    const ImU32 behind = ImGui::ColorConvertFloat4ToU32(style.Colors[surface]);
    // The style colour's name in the message tells which surface fell short.
    EXPECT_GE(testing::contrast_ratio(text, behind), 4.5) << ImGui::GetStyleColorName(surface);
  }
}

TEST(Brand, BothImagesDecodeAtTheirSizes) {
  // The lambda captures nothing, so sizes go into a static vector, cleared first so only this
  // test's uploads are compared.
  static std::vector<std::pair<int, int>> uploads;
  uploads.clear();
  // Decoding is a step of its own here; the callback sees only the decoded pixels and returns the
  // handle the brand keeps.
  const BrandTextures brand = upload_brand_textures(decode_brand_images(), [](int width, int height, const std::uint8_t* rgba) -> TextureHandle {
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

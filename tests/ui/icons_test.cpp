// The interface's icons: its texts write emoji ("🔄  Refresh"), drawn as the
// icons of the icon face, in their label's colour, with strokes that hold at
// the sizes the pages draw them; the same emoji in a provider's name is drawn
// as that emoji, in colour.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <imgui_internal.h>

#include "support/headless_ui.hpp"
#include "support/ui_checks.hpp"
#include "theme/assets.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"
#include "widgets/cards.hpp"

namespace kerno {
namespace {

using testing::in_window;

std::string utf8(char32_t c) {
  char text[5] = {};
  ImTextCharToUtf8(text, static_cast<unsigned>(c));
  return text;
}

std::string hex(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// The sizes the pages draw icons at, from the smallest close button to the
// icon of an empty page.
constexpr float kIconSizes[] = {12.0f, 13.0f, 15.0f, 20.0f, 26.0f, 44.0f};

// What a glyph puts on the screen: its coverage summed over its pixels (in
// pixels), and the share of its inked pixels that are at least half covered
// (a hairline comes out as grey pixels only).
struct Ink {
  float area = 0.0f;
  float solid_share = 0.0f;
};

class Icons : public ::testing::Test {
 protected:

  // The glyph of `c` in `face` at `size`, loaded by a label in a frame. A
  // copy: the font's glyphs move as others load, and so may the atlas's.
  std::optional<ImFontGlyph> glyph(char32_t c, float size, FontFace face = FontFace::Regular) {
    const std::string text = utf8(c);
    ui_.frame([&] { in_window([&] { label(text, size, palette::TEXT, face); }); });
    const ImFontGlyph* found = theme_font(face, size)->GetFontBaked(size)->FindGlyphNoFallback(static_cast<ImWchar>(c));
    return found ? std::optional<ImFontGlyph>(*found) : std::nullopt;
  }

  // Draws twice, so that the second frame loads nothing new: the glyphs'
  // places in the atlas are then those of the frame's vertices.
  void draw_twice(const std::function<void()>& draw) {
    ui_.frame([&] { in_window(draw); });
    ui_.frame([&] { in_window(draw); });
  }
  // The glyph of `c` as loaded so far, an invisible one when it is not.
  ImFontGlyph loaded(char32_t c, float size, FontFace face = FontFace::Regular) const {
    const ImFontGlyph* found = theme_font(face, size)->GetFontBaked(size)->FindGlyphNoFallback(static_cast<ImWchar>(c));
    return found ? *found : ImFontGlyph();
  }

  // The bytes of the face a glyph came from.
  const void* face_of(const ImFontGlyph& glyph, FontFace face = FontFace::Regular) const {
    return fonts_.get(face)->Sources[glyph.SourceIdx]->FontData;
  }

  // Read from the atlas right after the glyph loaded, before it can move.
  Ink ink(const ImFontGlyph& glyph) const {
    const ImTextureData* texture = fonts_.atlas()->TexData;
    const auto pixel_x = [&](float u) { return static_cast<int>(u * static_cast<float>(texture->Width) + 0.5f); };
    const auto pixel_y = [&](float v) { return static_cast<int>(v * static_cast<float>(texture->Height) + 0.5f); };
    Ink ink;
    int inked = 0, solid = 0;
    for (int y = pixel_y(glyph.V0); y < pixel_y(glyph.V1); ++y)
      for (int x = pixel_x(glyph.U0); x < pixel_x(glyph.U1); ++x) {
        const unsigned char* pixel = texture->Pixels + (y * texture->Width + x) * texture->BytesPerPixel;
        const int alpha = texture->Format == ImTextureFormat_RGBA32 ? pixel[3] : pixel[0];
        ink.area += static_cast<float>(alpha) / 255.0f;
        inked += alpha > 0;
        solid += alpha >= 128;
      }
    ink.solid_share = inked ? static_cast<float>(solid) / static_cast<float>(inked) : 0.0f;
    return ink;
  }

  FontLibrary fonts_;
  testing::HeadlessUi ui_{&fonts_};
};

// The colour of the vertices that draw `glyph`'s top-left corner in the last
// frame, if it drew the glyph.
std::optional<ImU32> drawn_colour(const ImFontGlyph& glyph) {
  std::optional<ImU32> colour;
  if (!glyph.Visible) return colour;
  const ImDrawData* data = ImGui::GetDrawData();
  for (const ImDrawList* list : data->CmdLists)
    for (const ImDrawVert& vertex : list->VtxBuffer)
      if (vertex.uv.x == glyph.U0 && vertex.uv.y == glyph.V0) colour = vertex.col;
  return colour;
}

TEST(IconText, EmojiOfTheInterfacesTextsBecomeTheirIcons) {
  EXPECT_EQ("🔄  Refresh"_ui, "\uFDD0\uE5D5  Refresh");
  EXPECT_EQ("⚙"_ui, "\uFDD0\uE8B8");
  EXPECT_EQ("★ 7.5 · “Blue” …"_ui, "\uFDD0\uE838 7.5 · “Blue” …");  // other symbols stay
  EXPECT_EQ("⚠️  Check the address"_ui, "\uFDD0\uE002  Check the address");  // with its emoji selector
  EXPECT_EQ("Plays in VLC"_ui, "Plays in VLC");
  EXPECT_EQ(""_ui, "");
  EXPECT_EQ("📋  Copy link"_ui.data()["📋  Copy link"_ui.size()], '\0');  // a C string for the toolkit
}

TEST_F(Icons, EveryIconIsDrawnFromTheIconFaceWithStrokesThatHold) {
  const void* icon_face = assets::icon_face().data();
  for (const FontFace face : {FontFace::Regular, FontFace::SemiBold})
    for (const float size : kIconSizes)
      for (const InterfaceIcon& icon : kInterfaceIcons) {
        const std::optional<ImFontGlyph> drawn = glyph(icon.glyph, size, face);
        ASSERT_TRUE(drawn && drawn->Visible) << hex(icon.emoji) << " at " << size;
        EXPECT_EQ(face_of(*drawn, face), icon_face) << hex(icon.emoji) << " at " << size;
        // Symbola's folder, clipboard and bin at 15 px: under a twentieth.
        EXPECT_GE(ink(*drawn).solid_share, 0.2f) << hex(icon.emoji) << " at " << size;
      }
}

// Symbola's gear reads already; its other entries are thin and grey.
TEST_F(Icons, TheSidebarsIconsInkMoreThanTheSameEmojiInSymbola) {
  const void* symbola = assets::symbola().data();
  for (const char32_t emoji : {U'🏠', U'📺', U'🎬', U'🎞', U'⭐', U'🕘', U'📂'}) {
    const std::optional<ImFontGlyph> icon = glyph(interface_icon(emoji), 15.0f);
    ASSERT_TRUE(icon);
    const Ink drawn = ink(*icon);
    const std::optional<ImFontGlyph> outline = glyph(emoji, 15.0f);
    ASSERT_TRUE(outline);
    ASSERT_EQ(face_of(*outline), symbola) << hex(emoji);
    const Ink thin = ink(*outline);
    EXPECT_GE(drawn.area, 1.5f * thin.area) << hex(emoji);
    EXPECT_GT(drawn.solid_share, thin.solid_share) << hex(emoji);
  }
}

TEST_F(Icons, IconsAreDrawnInTheirLabelsColour) {
  struct Case {
    bool selected;
    ImU32 colour;
  };
  for (const Case c : {Case{false, palette::TEXT_MUTED}, Case{true, palette::TEXT}}) {
    draw_twice([&] { sidebar_item("⭐"_ui, "Favorites", c.selected, std::nullopt); });
    EXPECT_EQ(drawn_colour(loaded(interface_icon(U'⭐'), 15.0f)), c.colour) << c.selected;
    EXPECT_EQ(drawn_colour(loaded(U'F', 14.5f)), c.colour) << c.selected;
  }
  draw_twice([&] { icon_button("🔄"_ui, "Refresh playlist  (F5)"); });
  EXPECT_EQ(drawn_colour(loaded(interface_icon(U'🔄'), 15.0f)), palette::TEXT_SOFT);
}

TEST_F(Icons, AProvidersEmojiStaysAnEmoji) {
  // A channel's name as it comes from the provider, and the interface's own text.
  const std::string channel = "🏠 Home & Garden";
  draw_twice([&] {
    paint_text_block(ImGui::GetWindowDrawList(), text_label(channel, 14.0f, palette::TEXT, 400.0f, 1),
                     ImVec2(10.0f, 10.0f));
  });
  // Shaped, from the colour emoji face, in its own colours (the text's alpha only).
  const ShapedLine& shaped = fonts_.shaper().line(channel, FontFace::Regular, 14.0f);
  ASSERT_FALSE(shaped.glyphs.empty());
  EXPECT_EQ(shaped.glyphs.front().face, kEmoji);
  const std::vector<testing::GlyphQuad> quads = testing::glyph_quads(fonts_.shaper().texture());
  ASSERT_FALSE(quads.empty());
  EXPECT_EQ(quads.front().colour, (palette::TEXT & IM_COL32_A_MASK) | (IM_COL32_WHITE & ~IM_COL32_A_MASK));
  EXPECT_FALSE(drawn_colour(loaded(interface_icon(U'🏠'), 14.0f)).has_value());

  draw_twice([&] { label("🏠  Home"_ui, 14.0f, palette::TEXT); });
  const ImFontGlyph icon = loaded(interface_icon(U'🏠'), 14.0f);
  EXPECT_EQ(face_of(icon), assets::icon_face().data());
  EXPECT_EQ(drawn_colour(icon), palette::TEXT);
  EXPECT_FALSE(drawn_colour(loaded(U'🏠', 14.0f)).has_value());
}

}  // namespace
}  // namespace kerno

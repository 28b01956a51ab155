// The glyph atlas under load, with the toolkit's own checks on: many texts
// at many sizes in many scripts, glyphs recycled far past the toolkit's
// limit on reusing a rectangle's slot, a rebuild while a frame draws, and a
// line of more glyphs than 16-bit vertex indices reach.

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <unicode/utf8.h>

#include <random>
#include <set>
#include <string>

#include "support/headless_ui.hpp"
#include "support/ui_checks.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"

namespace kerno {
namespace {

class AtlasSoak : public ::testing::Test {
 protected:
  void SetUp() override {
    // As the program's renderer: draw lists may move their vertex offset.
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  }
  TextShaper& shaper() { return fonts_.shaper(); }

  FontLibrary fonts_;
  testing::HeadlessUi ui_{&fonts_};
};

constexpr const char* kWords[] = {
    "News",  "Спорт",  "Ελλάδα",  "日本語",  "한국어",  "\u1112\u1161\u11AB", "か\u3099", "ไทย",    "ข่าว",
    "हिन्दी", "বাংলা",  "தமிழ்",   "العربية", "עברית",  "🇩🇪",                "📺",       "e\u0301", "ᴴᴰ",
    "ʀᴀᴡ",   "ქართ",   "ខ្មែរ",    "မြန်",    "\uE88A", "Tiếng",             "ລາວ",      "ગુજ",     "ಕನ್ನಡ",
};

TEST_F(AtlasSoak, HundredThousandTextsAtRandomSizesAndScripts) {
  std::mt19937 random(47);
  constexpr int kTexts = 100'000;
  constexpr int kPerFrame = 100;
  size_t most_glyphs = 0;
  for (int frame = 0; frame < kTexts / kPerFrame; ++frame) {
    ui_.frame([&] {
      testing::in_window([&] {
        ImDrawList* painter = ImGui::GetWindowDrawList();
        for (int i = 0; i < kPerFrame; ++i) {
          // Once, half-way through a frame: the atlas built afresh, as a
          // change of loader or the metrics window's "Clear All" does.
          if (frame == kTexts / kPerFrame / 2 && i == kPerFrame / 2) ImFontAtlasBuildClear(fonts_.atlas());
          // Texts come back as names do, their lines shaped once; their glyphs at
          // all sizes are more than the shaper keeps.
          const std::string_view text = kWords[random() % std::size(kWords)];
          // 24 sizes: glyphs come back, and more than the shaper keeps are met.
          const float size = 8.0f + static_cast<float>(random() % 24) * 1.25f;
          const FontFace face = random() % 4 == 0 ? FontFace::SemiBold : FontFace::Regular;
          paint_text(painter, ImVec2(static_cast<float>(random() % 600), static_cast<float>(random() % 400)),
                     Anchor::LeftTop, text, size, palette::TEXT, face);
        }
      });
    });
    most_glyphs = std::max(most_glyphs, shaper().atlas_glyphs());
  }
  // Bounded: the glyphs kept beyond the bound are those of the last frame at most.
  EXPECT_LE(most_glyphs, TextShaper::kMaxGlyphs + 2'000);
}

// Glyphs given back and taken again frame after frame, at a new size each
// frame, while the shaper holds as many as it keeps: the same few slots of
// the toolkit's rectangle index are reused again and again, far more than
// the 511 times the toolkit can count.
TEST_F(AtlasSoak, RecycledGlyphsNeverWearOutTheAtlasIndex) {
  std::string resident;
  for (char32_t c = 0x4E00; c < 0x4E00 + 520; ++c) {
    char bytes[4];
    int length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    resident.append(bytes, static_cast<size_t>(length));
  }
  for (int frame = 0; frame < 2'000; ++frame) {
    ui_.frame([&] {
      testing::in_window([&] {
        ImDrawList* painter = ImGui::GetWindowDrawList();
        for (const float size : {12.0f, 13.0f, 14.0f, 15.0f})
          shaper().paint(painter, shaper().line(resident, FontFace::Regular, size), size, ImVec2(0, 40), palette::TEXT);
        const float size = 20.0f + static_cast<float>(frame) / 64.0f;
        shaper().paint(painter, shaper().line("हिन्दी समाचार", FontFace::Regular, size), size, ImVec2(0, 80),
                       palette::TEXT);
      });
    });
  }
  EXPECT_LE(shaper().atlas_glyphs(), TextShaper::kMaxGlyphs + 64);
}

TEST_F(AtlasSoak, ALineOfThirtyThousandMarksIsDrawnWithinTheVertexIndices) {
  std::string text = "a";
  for (int i = 0; i < 30'000; ++i) text += "\u0301";
  TextShaper& shaper = fonts_.shaper();
  size_t quads = 0;
  ui_.frame([&] {
    testing::in_window([&] {
      const ShapedLine& line = shaper.line(text, FontFace::Regular, 16.0f);
      quads = testing::inked_glyphs(shaper, line).size();
      shaper.paint(ImGui::GetWindowDrawList(), line, 16.0f, ImVec2(40, 40), palette::TEXT);
    });
  });
  ASSERT_GT(quads, 29'000u);
  // Every vertex drawn is reached by the indices of the command that holds it.
  size_t reached_total = 0, vertices = 0;
  for (const ImDrawList* list : ImGui::GetDrawData()->CmdLists) {
    std::set<size_t> reached;
    for (const ImDrawCmd& command : list->CmdBuffer)
      for (unsigned i = 0; i < command.ElemCount; ++i) {
        const size_t vertex = command.VtxOffset + list->IdxBuffer[static_cast<int>(command.IdxOffset + i)];
        ASSERT_LT(vertex, static_cast<size_t>(list->VtxBuffer.Size));
        reached.insert(vertex);
      }
    reached_total += reached.size();
    vertices += static_cast<size_t>(list->VtxBuffer.Size);
  }
  EXPECT_EQ(reached_total, vertices);
  EXPECT_GE(vertices, quads * 4);
}

}  // namespace
}  // namespace kerno

#include "theme/fonts.hpp"

#include <span>
#include <utility>

#include <imgui_internal.h>

#include "shell/assets.hpp"

namespace kerno {
namespace {

// Scripts and symbols baked at every size. Characters Inter lacks are simply
// skipped by the builder, so the ranges may be generous.
const ImWchar kTextRanges[] = {
    0x0020, 0x036F,  // Latin, Latin Extended A/B, IPA, modifiers, combining marks
    0x0370, 0x03FF,  // Greek
    0x0400, 0x052F,  // Cyrillic
    0x1E00, 0x1EFF,  // Latin Extended Additional
    0x2000, 0x214F,  // punctuation, super/subscripts, currency, letterlike
    0x2150, 0x22FF,  // number forms, arrows, mathematical operators
    0x2300, 0x23FF,  // technical symbols
    0x25A0, 0x25FF,  // geometric shapes
    0xFFFD, 0xFFFD,  // replacement character
    0,
};

bool in_text_ranges(ImWchar c) {
  for (const ImWchar* r = kTextRanges; r[0]; r += 2)
    if (c >= r[0] && c <= r[1]) return true;
  return false;
}

ImVector<ImWchar> build_ranges(const ImWchar* base, const std::string* text, const ImFontGlyphRangesBuilder* extra) {
  ImFontGlyphRangesBuilder builder;
  if (base) builder.AddRanges(base);
  if (text) builder.AddText(text->c_str(), text->c_str() + text->size());
  if (extra)
    for (int i = 0; i < extra->UsedChars.Size; ++i) builder.UsedChars[i] |= extra->UsedChars[i];
  ImVector<ImWchar> ranges;
  builder.BuildRanges(&ranges);
  return ranges;
}

std::span<const unsigned char> face_bytes(FontFace face) {
  return face == FontFace::SemiBold ? assets::inter_semibold() : assets::inter_regular();
}

ImFont* add_face(ImFontAtlas& atlas, std::span<const unsigned char> bytes, float size, const ImWchar* ranges,
                 bool merge) {
  ImFontConfig config;
  // The bytes are the program's own static data: the atlas must not free them.
  config.FontDataOwnedByAtlas = false;
  config.MergeMode = merge;
  // ImGui's signature takes a non-const pointer but only reads the data.
  return atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), size,
                                    &config, ranges);
}

}  // namespace

FontSetup default_font_setup() {
  FontSetup setup;
  setup.fonts = {
      {FontFace::Regular, 14.0f, true},    // body
      {FontFace::Regular, 12.0f, true},    // small
      {FontFace::Regular, 24.0f, false},   // heading
      {FontFace::SemiBold, 14.0f, true},   // buttons, emphasis
      {FontFace::SemiBold, 24.0f, false},  // titles
      {FontFace::Monospace, 13.0f, false},
  };
  setup.icon_text = "ℹ⚙✖✔➕⭐★☆▶⏸⏹⏭⏮🔄📋📺🎬🍿🔍❤🕘⚠";
  return setup;
}

ImFont* BakedFonts::get(FontFace face, float size) const {
  for (const Entry& entry : fonts)
    if (entry.spec.face == face && entry.spec.size == size) return entry.font;
  return fonts.empty() ? nullptr : fonts.front().font;
}

std::unique_ptr<BakedFonts> bake_fonts(const FontBakeRequest& request) {
  auto baked = std::make_unique<BakedFonts>();
  ImFontAtlas& atlas = baked->atlas;

  // The atlas reads these until Build() returns.
  const ImVector<ImWchar> text_ranges = build_ranges(kTextRanges, nullptr, nullptr);
  const ImVector<ImWchar> text_catalog_ranges = build_ranges(kTextRanges, nullptr, &request.catalog_glyphs);
  const ImVector<ImWchar> icon_ranges = build_ranges(nullptr, &request.setup.icon_text, nullptr);
  const ImVector<ImWchar> icon_catalog_ranges =
      build_ranges(nullptr, &request.setup.icon_text, &request.catalog_glyphs);
  const ImVector<ImWchar> catalog_only_ranges = build_ranges(nullptr, nullptr, &request.catalog_glyphs);

  for (const FontSpec& spec : request.setup.fonts) {
    ImFont* font = nullptr;
    if (spec.face == FontFace::Monospace) {
      ImFontConfig config;
      config.SizePixels = spec.size;
      font = atlas.AddFontDefault(&config);
    } else {
      const bool catalog = spec.catalog_glyphs;
      font = add_face(atlas, face_bytes(spec.face), spec.size, (catalog ? text_catalog_ranges : text_ranges).Data,
                      false);
      add_face(atlas, assets::symbola(), spec.size, (catalog ? icon_catalog_ranges : icon_ranges).Data, true);
      // Catalogue names in other scripts: each face adds the characters it has that none before it had.
      if (catalog && catalog_only_ranges.Size > 1)
        for (std::span<const unsigned char> bytes : {assets::cjk_face(), assets::arabic_face(), assets::hebrew_face(),
                                                     assets::devanagari_face(), assets::thai_face()})
          add_face(atlas, bytes, spec.size, catalog_only_ranges.Data, true);
    }
    baked->fonts.push_back({spec, font});
  }

  baked->complete = !baked->fonts.empty() && atlas.Build();
  if (!baked->complete) {
    atlas.Clear();
    baked->fonts = {{FontSpec{FontFace::Monospace, 13.0f, false}, atlas.AddFontDefault()}};
    atlas.Build();
  }
  // The renderer uploads RGBA pixels: convert here, off the interface thread.
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
  return baked;
}

void FontLibrary::configure(FontSetup setup) {
  setup_ = std::move(setup);
  changed_ = true;
}

bool FontLibrary::add_catalog_text(std::string_view text) {
  bool added = false;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    unsigned int c = 0;
    const int length = ImTextCharFromUtf8(&c, at, end);
    at += length > 0 ? length : 1;
    if (c == 0 || c > IM_UNICODE_CODEPOINT_MAX) continue;
    const auto glyph = static_cast<ImWchar>(c);
    if (in_text_ranges(glyph) || catalog_glyphs_.GetBit(glyph)) continue;
    catalog_glyphs_.SetBit(glyph);
    added = true;
  }
  if (added) changed_ = true;
  return added;
}

ImFont* FontLibrary::get(FontFace face, float size) const { return baked_ ? baked_->get(face, size) : nullptr; }

std::optional<FontBakeRequest> FontLibrary::take_bake_request() {
  if (!changed_) return std::nullopt;
  changed_ = false;
  return FontBakeRequest{setup_, catalog_glyphs_};
}

ImFontAtlas* FontLibrary::install(std::unique_ptr<BakedFonts> baked) {
  baked_ = std::move(baked);
  return &baked_->atlas;
}

ImFontAtlas* FontLibrary::bake_now() {
  std::optional<FontBakeRequest> request = take_bake_request();
  if (!request) return baked_ ? &baked_->atlas : nullptr;
  return install(bake_fonts(*request));
}

}  // namespace kerno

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

void build_ranges(ImVector<ImWchar>& out, const ImWchar* base, const std::string* text,
                  const ImFontGlyphRangesBuilder* extra) {
  ImFontGlyphRangesBuilder builder;
  if (base) builder.AddRanges(base);
  if (text) builder.AddText(text->c_str(), text->c_str() + text->size());
  if (extra) {
    for (int i = 0; i < extra->UsedChars.Size; ++i) builder.UsedChars[i] |= extra->UsedChars[i];
  }
  out.clear();
  builder.BuildRanges(&out);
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

void FontLibrary::configure(FontSetup setup) {
  setup_ = std::move(setup);
  rebuild_pending_ = true;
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
  if (added) rebuild_pending_ = true;
  return added;
}

bool FontLibrary::build(ImFontAtlas& atlas) {
  atlas.Clear();
  baked_.clear();
  rebuild_pending_ = false;

  build_ranges(text_ranges_, kTextRanges, nullptr, nullptr);
  build_ranges(text_catalog_ranges_, kTextRanges, nullptr, &catalog_glyphs_);
  build_ranges(icon_ranges_, nullptr, &setup_.icon_text, nullptr);
  build_ranges(icon_catalog_ranges_, nullptr, &setup_.icon_text, &catalog_glyphs_);

  for (const FontSpec& spec : setup_.fonts) {
    ImFont* font = nullptr;
    if (spec.face == FontFace::Monospace) {
      ImFontConfig config;
      config.SizePixels = spec.size;
      font = atlas.AddFontDefault(&config);
    } else {
      const bool catalog = spec.catalog_glyphs;
      font = add_face(atlas, face_bytes(spec.face), spec.size,
                      (catalog ? text_catalog_ranges_ : text_ranges_).Data, false);
      add_face(atlas, assets::symbola(), spec.size, (catalog ? icon_catalog_ranges_ : icon_ranges_).Data, true);
    }
    baked_.push_back({spec, font});
  }

  if (baked_.empty() || !atlas.Build()) {
    atlas.Clear();
    baked_.clear();
    baked_.push_back({FontSpec{FontFace::Monospace, 13.0f, false}, atlas.AddFontDefault()});
    atlas.Build();
    return false;
  }
  return true;
}

ImFont* FontLibrary::get(FontFace face, float size) const {
  for (const Baked& baked : baked_)
    if (baked.spec.face == face && baked.spec.size == size) return baked.font;
  return baked_.empty() ? nullptr : baked_.front().font;
}

}  // namespace kerno

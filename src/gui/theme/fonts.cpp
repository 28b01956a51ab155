#include "theme/fonts.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <span>

#include "text/clusters.hpp"
#include "theme/assets.hpp"
#include "theme/shaping.hpp"
#include "theme/icons.hpp"

namespace kerno {
namespace {

// The size the faces are added at. Text is drawn at the size the caller
// asks for; this one only anchors the merged faces' relative sizes.
constexpr float kReferenceSize = 14.0f;

struct CharRange {
  ImWchar first, last;
};

// A face of scripts that Inter and Symbola lack, and the blocks it is asked
// for: a character outside them never opens it, and inside them the face's
// own character map decides.
struct ScriptFace {
  std::string_view name;
  std::span<const unsigned char> (*bytes)();
  std::span<const CharRange> blocks;
  std::span<const unsigned char> (*bold_bytes)() = nullptr;  // none: the regular weight serves both
};

constexpr CharRange kCjkBlocks[] = {{0x1100, 0x11FF}, {0x2E80, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
                                    {0xA960, 0xA97F}, {0xAC00, 0xD7FF}, {0xF900, 0xFAFF}, {0xFE30, 0xFE6F},
                                    {0xFF00, 0xFFEF}, {0x20000, 0x2FFFF}};
constexpr CharRange kThaiBlocks[] = {{0x0E00, 0x0E7F}};
constexpr CharRange kArabicBlocks[] = {
    {0x0600, 0x06FF}, {0x0750, 0x077F}, {0x0870, 0x08FF}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}};
constexpr CharRange kHebrewBlocks[] = {{0x0590, 0x05FF}, {0xFB1D, 0xFB4F}};
// With the dandas and the number forms that the other Indic scripts use too.
constexpr CharRange kDevanagariBlocks[] = {{0x0900, 0x097F}, {0x1CD0, 0x1CFF}, {0xA830, 0xA83F}, {0xA8E0, 0xA8FF}};
constexpr CharRange kBengaliBlocks[] = {{0x0980, 0x09FF}};
constexpr CharRange kGurmukhiBlocks[] = {{0x0A00, 0x0A7F}};
constexpr CharRange kGujaratiBlocks[] = {{0x0A80, 0x0AFF}};
constexpr CharRange kTamilBlocks[] = {{0x0B80, 0x0BFF}, {0x11FC0, 0x11FFF}};
constexpr CharRange kTeluguBlocks[] = {{0x0C00, 0x0C7F}};
constexpr CharRange kKannadaBlocks[] = {{0x0C80, 0x0CFF}};
constexpr CharRange kMalayalamBlocks[] = {{0x0D00, 0x0D7F}};
constexpr CharRange kSinhalaBlocks[] = {{0x0D80, 0x0DFF}, {0x111E0, 0x111FF}};
constexpr CharRange kLaoBlocks[] = {{0x0E80, 0x0EFF}};
constexpr CharRange kMyanmarBlocks[] = {{0x1000, 0x109F}, {0xA9E0, 0xA9FF}, {0xAA60, 0xAA7F}};
constexpr CharRange kKhmerBlocks[] = {{0x1780, 0x17FF}, {0x19E0, 0x19FF}};
constexpr CharRange kGeorgianBlocks[] = {{0x10A0, 0x10FF}, {0x1C90, 0x1CBF}, {0x2D00, 0x2D2F}};
constexpr CharRange kArmenianBlocks[] = {{0x0530, 0x058F}, {0xFB13, 0xFB17}};
constexpr CharRange kEthiopicBlocks[] = {{0x1200, 0x139F}, {0x2D80, 0x2DDF}, {0xAB00, 0xAB2F}, {0x1E7E0, 0x1E7FF}};

// In the order they are asked for a character.
constexpr ScriptFace kScriptFaces[] = {
    {"CJK", assets::cjk_face, kCjkBlocks},
    {"Thai", assets::thai_face, kThaiBlocks, assets::thai_bold_face},
    {"Arabic", assets::arabic_face, kArabicBlocks, assets::arabic_bold_face},
    {"Hebrew", assets::hebrew_face, kHebrewBlocks, assets::hebrew_bold_face},
    {"Devanagari", assets::devanagari_face, kDevanagariBlocks, assets::devanagari_bold_face},
    {"Bengali", assets::bengali_face, kBengaliBlocks, assets::bengali_bold_face},
    {"Gurmukhi", assets::gurmukhi_face, kGurmukhiBlocks, assets::gurmukhi_bold_face},
    {"Gujarati", assets::gujarati_face, kGujaratiBlocks, assets::gujarati_bold_face},
    {"Tamil", assets::tamil_face, kTamilBlocks, assets::tamil_bold_face},
    {"Telugu", assets::telugu_face, kTeluguBlocks, assets::telugu_bold_face},
    {"Kannada", assets::kannada_face, kKannadaBlocks, assets::kannada_bold_face},
    {"Malayalam", assets::malayalam_face, kMalayalamBlocks, assets::malayalam_bold_face},
    {"Sinhala", assets::sinhala_face, kSinhalaBlocks, assets::sinhala_bold_face},
    {"Lao", assets::lao_face, kLaoBlocks, assets::lao_bold_face},
    {"Myanmar", assets::myanmar_face, kMyanmarBlocks, assets::myanmar_bold_face},
    {"Khmer", assets::khmer_face, kKhmerBlocks, assets::khmer_bold_face},
    {"Georgian", assets::georgian_face, kGeorgianBlocks, assets::georgian_bold_face},
    {"Armenian", assets::armenian_face, kArmenianBlocks, assets::armenian_bold_face},
    {"Ethiopic", assets::ethiopic_face, kEthiopicBlocks, assets::ethiopic_bold_face},
};
constexpr size_t kScriptFaceCount = std::size(kScriptFaces);

bool in_blocks(std::span<const CharRange> blocks, ImWchar c) {
  return std::any_of(blocks.begin(), blocks.end(), [c](const CharRange& block) {
    return c >= block.first && c <= block.last;
  });
}

// Em size over ascender + descender: what the toolkit's FreeType loader
// turns a nominal size into. 0 when the face cannot be read.
float em_share(std::span<const unsigned char> bytes) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return 0.0f;
  float share = 0.0f;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) == 0) {
    const float height = static_cast<float>(face->ascender) - static_cast<float>(face->descender);
    share = FT_IS_SCALABLE(face) && height > 0.0f ? static_cast<float>(face->units_per_EM) / height : 0.0f;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return share;
}

// How much to scale a face so that its letters have Inter's em size.
float scale_to_inter(float main_share, float share) { return main_share > 0.0f ? main_share / share : 1.0f; }

void point_at(ImFontConfig& config, std::span<const unsigned char> bytes) {
  // ImGui's signature takes a non-const pointer but only reads the data,
  // which is the program's static data: the atlas neither copies nor frees it.
  config.FontData = const_cast<unsigned char*>(bytes.data());
  config.FontDataSize = static_cast<int>(bytes.size());
  config.FontDataOwnedByAtlas = false;
}

ImFont* add_face(ImFontAtlas& atlas, std::span<const unsigned char> bytes, float size, bool merge,
                 const ImWchar* exclude = nullptr) {
  ImFontConfig config;
  config.GlyphExcludeRanges = exclude;
  // "Owned" only to keep the atlas from copying the bytes; ownership is
  // handed back below, as they are the program's static data.
  config.FontDataOwnedByAtlas = true;
  config.MergeMode = merge;
  ImFont* font = atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                                            size, &config);
  atlas.Sources.back().FontDataOwnedByAtlas = false;
  return font;
}

}  // namespace

size_t script_face_count() { return kScriptFaceCount; }
std::string_view script_face_name(size_t face) { return kScriptFaces[face].name; }
std::span<const unsigned char> script_face_bytes(size_t face, bool bold) {
  const ScriptFace& script = kScriptFaces[face];
  return bold && script.bold_bytes ? script.bold_bytes() : script.bytes();
}
bool script_face_asked_for(size_t face, char32_t c) {
  return in_blocks(kScriptFaces[face].blocks, static_cast<ImWchar>(c));
}

// Each size of a font keeps the sizes of the script faces it has used.
struct FontLibrary::ScriptSizes {
  std::array<void*, kScriptFaceCount> loader_data{};  // the atlas loader's data of that face at this size
};

// One script face merged into one font, opened by the atlas's own loader.
struct FontLibrary::ScriptSource {
  ImFontConfig config;
  bool open = false;
};

// The last source of every font: asked for the characters no face before it
// has, it opens the script face that has one, the first time, and hands the
// glyph over from it; a character no face has is reported.
struct FontLibrary::ScriptLoader {
  static bool baked_init(ImFontAtlas*, ImFontConfig*, ImFontBaked*, void* data) {
    new (data) ScriptSizes();
    return true;
  }
  static void baked_destroy(ImFontAtlas* atlas, ImFontConfig* source, ImFontBaked* baked, void* data) {
    auto* sizes = static_cast<ScriptSizes*>(data);
    if (auto* library = static_cast<FontLibrary*>(atlas->UserData))
      library->destroy_script_sizes(source->DstFont, baked, *sizes);
    sizes->~ScriptSizes();
  }
  static bool load_glyph(ImFontAtlas* atlas, ImFontConfig* source, ImFontBaked* baked, void* data, ImWchar c,
                         ImFontGlyph* glyph, float* advance) {
    // The mark before an interface icon draws as nothing.
    if (is_icon_mark(static_cast<int32_t>(c))) {
      if (advance) *advance = 0.0f;
      if (glyph) {
        glyph->AdvanceX = 0.0f;
        glyph->Visible = false;
      }
      return true;
    }
    auto* library = static_cast<FontLibrary*>(atlas->UserData);
    return library &&
           library->load_script_glyph(source->DstFont, baked, *static_cast<ScriptSizes*>(data), c, glyph, advance);
  }
  // Torn down when the atlas is built afresh (or goes): the shaper's glyphs
  // go with everything else, and the script faces this font opened close
  // while the atlas's FreeType library still exists; they open again when asked.
  static void source_destroy(ImFontAtlas* atlas, ImFontConfig* source) {
    auto* library = static_cast<FontLibrary*>(atlas->UserData);
    if (!library) return;
    if (library->shaper_) library->shaper_->forget_glyphs();
    library->close_script_sources(source->DstFont);
  }
  static const ImFontLoader* get() {
    static const ImFontLoader loader = [] {
      ImFontLoader made;
      made.Name = "script faces";
      made.FontSrcDestroy = source_destroy;
      made.FontBakedInit = baked_init;
      made.FontBakedDestroy = baked_destroy;
      made.FontBakedLoadGlyph = load_glyph;
      made.FontBakedSrcLoaderDataSize = sizeof(ScriptSizes);
      return made;
    }();
    return &loader;
  }
};

FontLibrary::FontLibrary()
    : atlas_(std::make_unique<ImFontAtlas>()),
      script_sources_(fonts_.size() * kScriptFaceCount),
      script_scales_(2 * kScriptFaceCount, -1.0f),
      announced_(kScriptFaceCount, false) {
  atlas_->UserData = this;
  // Inter Regular and SemiBold share their vertical metrics, so one scale
  // per face serves both (and the monospaced face, which has no outline
  // metrics of its own to match).
  main_share_ = em_share(assets::inter_regular());
  const float symbola_share = em_share(assets::symbola());
  const float sans_share = em_share(assets::latin_sans());

  for (FontFace face : {FontFace::Regular, FontFace::SemiBold, FontFace::Monospace}) {
    ImFont* font = nullptr;
    if (face == FontFace::Monospace || main_share_ == 0.0f) {
      ImFontConfig config;
      // The toolkit's own face, drawn for 13 px; also stands in for Inter
      // should its bytes not read (they are compiled in).
      config.SizePixels = face == FontFace::Monospace ? kReferenceSize - 1.0f : kReferenceSize;
      font = atlas_->AddFontDefault(&config);
    } else {
      // The icons' code points are the icon face's, which follows Inter.
      static constexpr ImWchar kIcons[] = {kIconsFirst, kIconsLast, 0};
      font = add_face(*atlas_, face == FontFace::SemiBold ? assets::inter_semibold() : assets::inter_regular(),
                      kReferenceSize, false, kIcons);
      add_icon_face(*atlas_, kReferenceSize);
    }
    // Noto Sans, for the Latin letters Inter lacks, before Symbola's serif.
    if (sans_share > 0.0f)
      add_face(*atlas_, face == FontFace::SemiBold ? assets::latin_sans_bold() : assets::latin_sans(),
               font->Sources[0]->SizePixels * scale_to_inter(main_share_, sans_share), true);
    // Symbola, for the symbols and emoji of names, opens at once, as Inter does.
    if (symbola_share > 0.0f)
      add_face(*atlas_, assets::symbola(), font->Sources[0]->SizePixels * scale_to_inter(main_share_, symbola_share),
               true);
    ImFontConfig scripts;
    scripts.MergeMode = true;
    scripts.FontLoader = ScriptLoader::get();
    // As the faces it hands glyphs over from: advances in whole pixels.
    scripts.PixelSnapH = true;
    scripts.SizePixels = font->Sources[0]->SizePixels;
    atlas_->AddFont(&scripts);
    fonts_[static_cast<size_t>(face)] = font;
  }
}

FontLibrary::~FontLibrary() {
  shaper_.reset();
  // The script faces' sizes go with the fonts' sizes, then the faces
  // themselves, while the atlas's FreeType library still exists.
  for (ImFont* font : fonts_)
    if (font) {
      ImFontAtlasFontDiscardBakes(atlas_.get(), font, 0);
      close_script_sources(font);
    }
  atlas_->UserData = nullptr;
}

void FontLibrary::close_script_sources(ImFont* font) {
  const auto at = std::find(fonts_.begin(), fonts_.end(), font);
  if (at == fonts_.end() || !atlas_->FontLoader) return;
  const auto font_index = static_cast<size_t>(at - fonts_.begin());
  const ImFontLoader* loader = atlas_->FontLoader;
  for (size_t face = 0; face < kScriptFaceCount; ++face) {
    std::unique_ptr<ScriptSource>& source = script_sources_[font_index * kScriptFaceCount + face];
    if (source && source->open && loader->FontSrcDestroy) loader->FontSrcDestroy(atlas_.get(), &source->config);
    source.reset();
  }
}

void FontLibrary::new_frame() const {
  if (!ImGui::GetCurrentContext()) return;
  const bool renderer = (ImGui::GetIO().BackendFlags & ImGuiBackendFlags_RendererHasTextures) != 0;
  ImFontAtlasUpdateNewFrame(atlas_.get(), ImGui::GetFrameCount() + 1, renderer);
}

std::vector<std::string_view> FontLibrary::opened_script_faces() const {
  std::vector<std::string_view> names;
  for (size_t face = 0; face < kScriptFaceCount; ++face)
    if (announced_[face]) names.push_back(kScriptFaces[face].name);
  return names;
}

TextShaper& FontLibrary::shaper() const {
  if (!shaper_) {
    auto* self = const_cast<FontLibrary*>(this);  // the shaper's reports go through the library
    shaper_ = std::make_unique<TextShaper>(
        atlas_.get(), main_share_, [self](char32_t c) { self->report_missing_glyph(c); },
        [self](size_t face) { self->announce_script_face(face); });
  }
  return *shaper_;
}

void FontLibrary::announce_script_face(size_t face) {
  if (announced_[face]) return;
  announced_[face] = true;
  if (on_script_face_opened_) on_script_face_opened_(kScriptFaces[face].name);
}

void FontLibrary::report_missing_glyph(char32_t c) const {
  if (on_missing_glyph_) on_missing_glyph_(c);
}

FontLibrary::ScriptSource* FontLibrary::open_script_source(size_t font, size_t face) {
  std::unique_ptr<ScriptSource>& slot = script_sources_[font * kScriptFaceCount + face];
  if (slot) return slot->open ? slot.get() : nullptr;
  slot = std::make_unique<ScriptSource>();
  const bool bold = fonts_[font] == fonts_[static_cast<size_t>(FontFace::SemiBold)];
  const std::span<const unsigned char> bytes = script_face_bytes(face, bold);
  float& share = script_scales_[face + (bold ? kScriptFaceCount : 0)];
  if (share < 0.0f) share = em_share(bytes);
  if (share == 0.0f) return nullptr;  // unreadable: asked no more
  ImFontConfig& config = slot->config;
  point_at(config, bytes);
  config.MergeMode = true;
  config.DstFont = fonts_[font];
  // A face with no bold weight of its own is thickened by the loader.
  if (bold && bytes.data() == script_face_bytes(face, false).data()) config.FontLoaderFlags |= ImGuiFreeTypeLoaderFlags_Bold;
  config.SizePixels = fonts_[font]->Sources[0]->SizePixels * scale_to_inter(main_share_, share);
  std::snprintf(config.Name, sizeof config.Name, "%.*s", static_cast<int>(kScriptFaces[face].name.size()),
                kScriptFaces[face].name.data());
  const ImFontLoader* loader = atlas_->FontLoader;
  slot->open = loader->FontSrcInit == nullptr || loader->FontSrcInit(atlas_.get(), &config);
  if (!slot->open) return nullptr;
  announce_script_face(face);  // each font opens the face for itself: told once
  return slot.get();
}

bool FontLibrary::load_script_glyph(ImFont* font, ImFontBaked* baked, ScriptSizes& sizes, ImWchar c,
                                    ImFontGlyph* glyph, float* advance) {
  const auto at = std::find(fonts_.begin(), fonts_.end(), font);
  if (at == fonts_.end()) return false;
  const size_t font_index = static_cast<size_t>(at - fonts_.begin());
  const ImFontLoader* loader = atlas_->FontLoader;
  for (size_t face = 0; face < kScriptFaceCount; ++face) {
    if (!in_blocks(kScriptFaces[face].blocks, c)) continue;
    ScriptSource* source = open_script_source(font_index, face);
    if (!source) continue;
    if (loader->FontSrcContainsGlyph && !loader->FontSrcContainsGlyph(atlas_.get(), &source->config, c)) continue;
    void*& data = sizes.loader_data[face];
    if (!data) {
      data = IM_ALLOC(std::max<size_t>(loader->FontBakedSrcLoaderDataSize, 1));
      if (loader->FontBakedInit) loader->FontBakedInit(atlas_.get(), &source->config, baked, data);
    }
    if (loader->FontBakedLoadGlyph(atlas_.get(), &source->config, baked, data, c, glyph, advance)) return true;
  }
  // Control characters have no glyph anywhere (the toolkit asks for the
  // tab's to size it).
  const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
  if (!control) report_missing_glyph(static_cast<char32_t>(c));
  return false;
}

void FontLibrary::destroy_script_sizes(ImFont* font, ImFontBaked* baked, ScriptSizes& sizes) {
  const auto at = std::find(fonts_.begin(), fonts_.end(), font);
  if (at == fonts_.end()) return;
  const size_t font_index = static_cast<size_t>(at - fonts_.begin());
  const ImFontLoader* loader = atlas_->FontLoader;
  for (size_t face = 0; face < kScriptFaceCount; ++face) {
    void*& data = sizes.loader_data[face];
    if (!data) continue;
    const std::unique_ptr<ScriptSource>& source = script_sources_[font_index * kScriptFaceCount + face];
    if (loader->FontBakedDestroy && source) loader->FontBakedDestroy(atlas_.get(), &source->config, baked, data);
    IM_FREE(data);
    data = nullptr;
  }
}

}  // namespace kerno

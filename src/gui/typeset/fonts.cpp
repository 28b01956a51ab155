/*
 * Builds the toolkit font atlas behind the GUI's text. There is one font for each FontFace, and
 * each is stacked from sources: Inter (or the toolkit's default face), the icon face, the merged
 * fallbacks sized to match Inter's em, and finally a merged source driven by ScriptLoader. When
 * the atlas asks that last source for a glyph, ScriptLoader reaches the FontLibrary through
 * atlas->UserData. The library opens the script face whose blocks hold the character, once per
 * font, and hands the request on to the atlas's own font loader. Data kept for each script face at
 * each baked size lives in a ScriptSizes block inside the baked font. begin_frame runs the atlas's
 * per-frame work and publishes the library through current_fonts().
 */
#include "typeset/fonts.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <span>

#include "text/clusters.hpp"
#include "theme/icons.hpp"

namespace kerno {
namespace {

// Anchors the merged faces' relative sizes; text is drawn at any size.
constexpr float kReferenceSize = 14.0f;

// Em over ascender + descender, as the toolkit's loader sizes a face; 0: unreadable.
float em_share(std::span<const unsigned char> bytes) {
  // Uses a FreeType library of its own, freed before returning, so it can run before the atlas has
  // one. Example: units_per_EM 2048 with ascender 1984 and descender −494 gives 2048 / 2478 ≈
  // 0.83.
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

// The size multiplier that gives a face the same em as Inter at one nominal pixel size. Example:
// Inter at 0.83 and a fallback at 0.92 gives 0.90. It gives 1 when Inter is unreadable. Callers
// pass only a share above zero.
float scale_to_inter(float main_share, float share) { return main_share > 0.0f ? main_share / share : 1.0f; }

// Marks the data as not owned, so the atlas never frees the static bytes.
void point_at(ImFontConfig& config, std::span<const unsigned char> bytes) {
  // The toolkit only reads the static data it is handed.
  config.FontData = const_cast<unsigned char*>(bytes.data());
  config.FontDataSize = static_cast<int>(bytes.size());
  config.FontDataOwnedByAtlas = false;
}

// The exclude ranges keep this source from supplying those code points, which leaves them to a
// later merged source.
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
  // The newest source is the config just added. Clearing the flag here stops the atlas from
  // freeing static data when it is destroyed.
  atlas.Sources.back().FontDataOwnedByAtlas = false;
  return font;
}

}  // namespace

// One pointer for each script face, held for one baked size. Each stays null until that face first
// supplies a glyph at this size.
struct FontLibrary::ScriptSizes {
  std::vector<void*> loader_data = std::vector<void*>(script_face_count());  // the atlas loader's data of that face at this size
};

// A slot that exists with open false records a failed open, so the face is not tried again for
// that font.
struct FontLibrary::ScriptSource {
  ImFontConfig config;
  bool open = false;
};

// The last source of every font: opens the script face that has a character
// when first asked, and hands the glyph over from it.
struct FontLibrary::ScriptLoader {
  // Builds the ScriptSizes in the buffer the atlas reserved, which is sized from
  // FontBakedSrcLoaderDataSize.
  static bool baked_init(ImFontAtlas*, ImFontConfig*, ImFontBaked*, void* data) {
    new (data) ScriptSizes();
    return true;
  }
  // Frees the per-face data first, through the library, and then ends the block's life. With no
  // library attached, only the destructor runs.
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
    // Without a library attached (after destruction) no glyph is supplied.
    auto* library = static_cast<FontLibrary*>(atlas->UserData);
    return library &&
           library->load_script_glyph(source->DstFont, baked, *static_cast<ScriptSizes*>(data), c, glyph, advance);
  }
  // The atlas built afresh: the shaper's glyphs go too, and script faces
  // close while its FreeType library exists.
  static void source_destroy(ImFontAtlas* atlas, ImFontConfig* source) {
    auto* library = static_cast<FontLibrary*>(atlas->UserData);
    if (!library) return;
    library->shaper_.forget_glyphs();
    library->close_script_sources(source->DstFont);
  }
  // Built once, on first use. Fields left unset keep ImFontLoader's defaults, so this source needs
  // no FontSrcInit.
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

namespace {
// Set by begin_frame and cleared by the destructor. Only the interface thread reads it, and
// current_fonts checks that.
FontLibrary* g_current = nullptr;
}  // namespace

// The initializers follow the member order, so main_share_ is ready before the shaper gets it.
// There are 3 fonts × 19 faces = 57 source slots, and 2 × 19 = 38 scales that start at −1, meaning
// not yet read.
FontLibrary::FontLibrary()
    : atlas_(std::make_unique<ImFontAtlas>()),
      main_share_(em_share(face_bytes(kInterRegular))),
      script_sources_(fonts_.size() * script_face_count()),
      script_scales_(2 * script_face_count(), -1.0f),
      announced_(script_face_count(), false),
      shaper_(atlas_.get(), main_share_, [this](char32_t c) { report_missing_glyph(c); },
              [this](size_t face) { announce_script_face(face); }) {
  // Lets the loader's static callbacks find this library.
  atlas_->UserData = this;
  // Weights share their vertical metrics: one scale per face serves both.
  std::vector<float> fallback_shares;
  // Only the regular fallbacks are measured. Their shares are reused for the bold list by index.
  for (uint16_t fallback : fallback_faces(false)) fallback_shares.push_back(em_share(face_bytes(fallback)));

  for (FontFace face : {FontFace::Regular, FontFace::SemiBold, FontFace::Monospace}) {
    const bool bold = face == FontFace::SemiBold;
    ImFont* font = nullptr;
    // Monospace always uses the toolkit's default face at 13 px. Regular and semibold use it at 14
    // px only when Inter's bytes are unreadable.
    if (face == FontFace::Monospace || main_share_ == 0.0f) {
      ImFontConfig config;
      // Also stands in for Inter should its bytes not read.
      config.SizePixels = face == FontFace::Monospace ? kReferenceSize - 1.0f : kReferenceSize;
      font = atlas_->AddFontDefault(&config);
    } else {
      // The icons' code points are the icon face's, which follows Inter.
      static constexpr ImWchar kIcons[] = {kIconsFirst, kIconsLast, 0};
      font = add_face(*atlas_, face_bytes(bold ? kInterSemiBold : kInterRegular), kReferenceSize, false, kIcons);
      add_icon_face(*atlas_, kReferenceSize);
    }
    const std::span<const uint16_t> fallbacks = fallback_faces(bold);
    // A fallback whose share is 0 (unreadable) is left out of the font. It is never added at a
    // meaningless size.
    for (size_t i = 0; i < fallbacks.size(); ++i)
      if (fallback_shares[i] > 0.0f)
        add_face(*atlas_, face_bytes(fallbacks[i]),
                 font->Sources[0]->SizePixels * scale_to_inter(main_share_, fallback_shares[i]), true);
    ImFontConfig scripts;
    scripts.MergeMode = true;
    scripts.FontLoader = ScriptLoader::get();
    // As the faces it hands glyphs over from: advances in whole pixels.
    scripts.PixelSnapH = true;
    // Matches the main source's size, so glyphs handed over through this source scale like the
    // rest of the font.
    scripts.SizePixels = font->Sources[0]->SizePixels;
    // Added last, so it is asked only for characters that no earlier source holds.
    atlas_->AddFont(&scripts);
    fonts_[static_cast<size_t>(face)] = font;
  }
}

// Discarding bakes calls baked_destroy while UserData still points here, which frees each size's
// script data. Clearing UserData afterwards turns any later callbacks from the atlas's own
// teardown into no-ops.
FontLibrary::~FontLibrary() {
  if (g_current == this) g_current = nullptr;
  // Script faces go while the atlas's FreeType library still exists.
  for (ImFont* font : fonts_)
    if (font) {
      ImFontAtlasFontDiscardBakes(atlas_.get(), font, 0);
      close_script_sources(font);
    }
  atlas_->UserData = nullptr;
}

// Acts only on this library's fonts, and does nothing without an atlas font loader. Every slot is
// reset, failed ones included, so a rebuilt atlas tries each face afresh.
void FontLibrary::close_script_sources(ImFont* font) {
  const auto at = std::find(fonts_.begin(), fonts_.end(), font);
  if (at == fonts_.end() || !atlas_->FontLoader) return;
  const auto font_index = static_cast<size_t>(at - fonts_.begin());
  const ImFontLoader* loader = atlas_->FontLoader;
  for (size_t face = 0; face < script_face_count(); ++face) {
    std::unique_ptr<ScriptSource>& source = script_sources_[font_index * script_face_count() + face];
    // Only opened sources went through the loader's setup, so only those are torn down through it.
    if (source && source->open && loader->FontSrcDestroy) loader->FontSrcDestroy(atlas_.get(), &source->config);
    source.reset();
  }
}

// Passes the frame count that the coming NewFrame will have, and says whether the renderer backend
// manages textures itself. Without a context, only the frame counter and the text caches advance.
void FontLibrary::begin_frame() {
  thread_.check();
  g_current = this;
  ++frame_;
  shaper_.begin_frame(frame_);
  layouts_.begin_frame(frame_);
  if (!ImGui::GetCurrentContext()) return;
  const bool renderer = (ImGui::GetIO().BackendFlags & ImGuiBackendFlags_RendererHasTextures) != 0;
  ImFontAtlasUpdateNewFrame(atlas_.get(), ImGui::GetFrameCount() + 1, renderer);
}

FontLibrary* current_fonts() {
  if (g_current) g_current->thread().check();
  return g_current;
}

// The size is not used: one font serves every size. Before any frame, the toolkit's current font
// is returned.
ImFont* theme_font(FontFace face, float) {
  FontLibrary* fonts = current_fonts();
  ImFont* font = fonts ? fonts->get(face) : nullptr;
  return font ? font : ImGui::GetFont();
}

// Scales the baked ascent to the requested size. Example: Ascent 13 at baked Size 14, asked for
// 28, gives 26. With no usable bake, 0.8 × size is used.
float baseline_offset(FontFace face, float size) {
  ImFontBaked* baked = theme_font(face, size)->GetFontBaked(size);
  return baked && baked->Size > 0.0f ? baked->Ascent * size / baked->Size : size * 0.8f;
}

void push_font(FontFace face, float size) { ImGui::PushFont(theme_font(face, size), size); }

void pop_font() { ImGui::PopFont(); }

std::vector<std::string_view> FontLibrary::opened_script_faces() const {
  std::vector<std::string_view> names;
  for (size_t face = 0; face < script_face_count(); ++face)
    if (announced_[face]) names.push_back(script_face_name(face));
  return names;
}

// Several fonts can open the same face, but the callback fires only on the first opening.
void FontLibrary::announce_script_face(size_t face) {
  if (announced_[face]) return;
  announced_[face] = true;
  if (on_script_face_opened_) on_script_face_opened_(script_face_name(face));
}

void FontLibrary::report_missing_glyph(char32_t c) const {
  if (on_missing_glyph_) on_missing_glyph_(c);
}

// Slots are laid out font-major. Example: font 1 (semibold) and face 2 use slot 1 × 19 + 2 = 21.
// An existing slot is returned only if it opened.
FontLibrary::ScriptSource* FontLibrary::open_script_source(size_t font, size_t face) {
  std::unique_ptr<ScriptSource>& slot = script_sources_[font * script_face_count() + face];
  if (slot) return slot->open ? slot.get() : nullptr;
  slot = std::make_unique<ScriptSource>();
  // Bold is judged by font identity: only the SemiBold font takes the bold faces.
  const bool bold = fonts_[font] == fonts_[static_cast<size_t>(FontFace::SemiBold)];
  const std::span<const unsigned char> bytes = face_bytes(script_face(face, bold));
  // Cached separately for each face and weight, because the bold bytes can be a different file.
  float& share = script_scales_[face + (bold ? script_face_count() : 0)];
  if (share < 0.0f) share = em_share(bytes);
  if (share == 0.0f) return nullptr;  // unreadable: asked no more
  ImFontConfig& config = slot->config;
  point_at(config, bytes);
  config.MergeMode = true;
  config.DstFont = fonts_[font];
  if (face_thickened(script_face(face, bold))) config.FontLoaderFlags |= ImGuiFreeTypeLoaderFlags_Bold;
  config.SizePixels = fonts_[font]->Sources[0]->SizePixels * scale_to_inter(main_share_, share);
  // The name is a string_view with no terminator, so its length is passed explicitly, and the copy
  // is cut to fit config.Name.
  std::snprintf(config.Name, sizeof config.Name, "%.*s", static_cast<int>(script_face_name(face).size()),
                script_face_name(face).data());
  const ImFontLoader* loader = atlas_->FontLoader;
  // A loader with no FontSrcInit counts as opened.
  slot->open = loader->FontSrcInit == nullptr || loader->FontSrcInit(atlas_.get(), &config);
  if (!slot->open) return nullptr;
  announce_script_face(face);  // each font opens the face for itself: told once
  return slot.get();
}

// Tries the script faces in table order and takes the first whose blocks include c, that opens,
// that the loader says holds c, and that loads it.
bool FontLibrary::load_script_glyph(ImFont* font, ImFontBaked* baked, ScriptSizes& sizes, ImWchar c,
                                    ImFontGlyph* glyph, float* advance) {
  const auto at = std::find(fonts_.begin(), fonts_.end(), font);
  if (at == fonts_.end()) return false;
  const size_t font_index = static_cast<size_t>(at - fonts_.begin());
  const ImFontLoader* loader = atlas_->FontLoader;
  for (size_t face = 0; face < script_face_count(); ++face) {
    if (!script_face_asked_for(face, c)) continue;
    ScriptSource* source = open_script_source(font_index, face);
    if (!source) continue;
    if (loader->FontSrcContainsGlyph && !loader->FontSrcContainsGlyph(atlas_.get(), &source->config, c)) continue;
    void*& data = sizes.loader_data[face];
    if (!data) {
      // Reserves at least one byte, so a loader that keeps no per-size data still gets a non-null
      // marker. The loader's own init runs once per face and size.
      data = IM_ALLOC(std::max<size_t>(loader->FontBakedSrcLoaderDataSize, 1));
      if (loader->FontBakedInit) loader->FontBakedInit(atlas_.get(), &source->config, baked, data);
    }
    if (loader->FontBakedLoadGlyph(atlas_.get(), &source->config, baked, data, c, glyph, advance)) return true;
  }
  // The toolkit asks for the tab's glyph to size it.
  const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
  // No earlier source had c and no script face supplied it, so it is reported as missing. Control
  // characters are not reported.
  if (!control) report_missing_glyph(static_cast<char32_t>(c));
  return false;
}

// Frees every face's data for this size. The loader's destroy hook runs only while its source
// still exists, and the block is freed either way.
void FontLibrary::destroy_script_sizes(ImFont* font, ImFontBaked* baked, ScriptSizes& sizes) {
  const auto at = std::find(fonts_.begin(), fonts_.end(), font);
  if (at == fonts_.end()) return;
  const size_t font_index = static_cast<size_t>(at - fonts_.begin());
  const ImFontLoader* loader = atlas_->FontLoader;
  for (size_t face = 0; face < script_face_count(); ++face) {
    void*& data = sizes.loader_data[face];
    if (!data) continue;
    const std::unique_ptr<ScriptSource>& source = script_sources_[font_index * script_face_count() + face];
    if (loader->FontBakedDestroy && source) loader->FontBakedDestroy(atlas_.get(), &source->config, baked, data);
    IM_FREE(data);
    data = nullptr;
  }
}

}  // namespace kerno

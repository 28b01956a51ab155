#pragma once
// The font faces of the interface and the atlas that holds their glyphs.
//
// Each face is one toolkit font for every size: the toolkit rasterises a
// glyph the first time text needs it at a size, so no script or size has to
// be named in advance. Inter carries Latin, Greek and Cyrillic; behind it
// come the interface's icons (theme/icons.hpp, their own code points only),
// Noto Sans (the Latin letters Inter lacks: small capitals, superscripts)
// and Symbola (symbols, emoji as outlines). The semi-bold family takes the
// bold weight of every face that has one. The faces of other scripts
// (WenQuanYi Micro Hei for CJK and Hangul, Noto Sans for Thai, Arabic, Hebrew,
// the Indic scripts, Sinhala, Lao, Myanmar, Khmer, Georgian, Armenian and
// Ethiopic) are opened the first time a text needs one of their letters, so a
// start that shows none of them opens none. Every face is scaled so that its
// letters have Inter's em size; the first face that has a character draws it.
//
// Text that needs shaping (text/clusters.hpp) is drawn by the library's
// TextShaper (theme/shaping.hpp) from the same faces in the same order, with
// Noto Color Emoji for emoji; the toolkit's fonts draw all other text.

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace kerno {

enum class FontFace { Regular, SemiBold, Monospace };

class TextShaper;

// The faces of other scripts, in the order they are asked for a character.
size_t script_face_count();
std::string_view script_face_name(size_t face);
// The face's bytes, in its bold weight when it has one and `bold` asks for it.
std::span<const unsigned char> script_face_bytes(size_t face, bool bold = false);
// Whether `c` lies in the blocks `face` is asked for (its own character map
// decides whether it has it).
bool script_face_asked_for(size_t face, char32_t c);

// The faces in an atlas of their own. Interface thread; the atlas must
// outlive every toolkit context that draws with it.
class FontLibrary {
 public:
  // Adds the faces to the atlas: Inter and Symbola are opened, nothing is
  // rasterised yet.
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The atlas to create the toolkit context with.
  ImFontAtlas* atlas() const { return atlas_.get(); }
  // Call before each ImGui::NewFrame of the context drawing with the atlas:
  // the toolkit does an atlas's work of a new frame only for atlases it made
  // itself (updates the renderer took cleared, replaced textures let go,
  // sizes no longer drawn collected, glyph uploads asked for).
  void new_frame() const;
  // The font of `face`; draw with the size itself.
  ImFont* get(FontFace face) const { return fonts_[static_cast<size_t>(face)]; }

  // Called with each character that no face has, once per face and size,
  // when text first needs it there (the test report lists them).
  void on_missing_glyph(std::function<void(char32_t)> callback) { on_missing_glyph_ = std::move(callback); }
  // Called with the name of each script face ("Bengali", "CJK"...) when it
  // opens (the test report lists them).
  void on_script_face_opened(std::function<void(std::string_view)> callback) {
    on_script_face_opened_ = std::move(callback);
  }
  // The script faces opened so far, in the order they are asked for a character.
  std::vector<std::string_view> opened_script_faces() const;

  // The shaping engine of these faces, made when text first needs it.
  TextShaper& shaper() const;

 private:
  struct ScriptSource;
  struct ScriptSizes;
  struct ScriptLoader;
  ScriptSource* open_script_source(size_t font, size_t face);
  bool load_script_glyph(ImFont* font, ImFontBaked* baked, ScriptSizes& sizes, ImWchar c, ImFontGlyph* glyph,
                         float* advance);
  void destroy_script_sizes(ImFont* font, ImFontBaked* baked, ScriptSizes& sizes);
  void close_script_sources(ImFont* font);
  // Tells of a script face the first time either the toolkit's fonts or the
  // shaper open it.
  void announce_script_face(size_t face);
  void report_missing_glyph(char32_t c) const;

  std::unique_ptr<ImFontAtlas> atlas_;
  std::array<ImFont*, 3> fonts_{};
  float main_share_ = 0.0f;  // Inter's em over ascender + descender; 0: Inter unreadable
  std::vector<std::unique_ptr<ScriptSource>> script_sources_;  // per font, then per face; made when first asked
  std::vector<float> script_scales_;                           // per face: its em share, -1 until read
  std::function<void(char32_t)> on_missing_glyph_;
  std::function<void(std::string_view)> on_script_face_opened_;
  std::vector<bool> announced_;  // per script face
  mutable std::unique_ptr<TextShaper> shaper_;
};

}  // namespace kerno

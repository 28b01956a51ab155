#pragma once
// The text of the window program, owned by whoever runs frames: the faces
// of typeset/faces.hpp as one toolkit font per FontFace (glyphs and script
// faces loaded when first needed), the shaper and the kept layouts.
// Rules: begin_frame() before each ImGui::NewFrame; used on the thread that
// made it (checked).

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "typeset/faces.hpp"
#include "typeset/layout_cache.hpp"
#include "typeset/shaping.hpp"

namespace kerno {

// The atlas must outlive every toolkit context that draws with it.
class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  ImFontAtlas* atlas() const { return atlas_.get(); }
  // The toolkit does an atlas's per-frame work (glyph uploads, textures let
  // go) only for atlases it made: this does it, counts the frame for the text
  // caches and makes this library current_fonts().
  void begin_frame();
  uint64_t frame() const { return frame_; }
  ImFont* get(FontFace face) const { return fonts_[static_cast<size_t>(face)]; }

  // For the test report: characters no face has, script faces as they open.
  void on_missing_glyph(std::function<void(char32_t)> callback) { on_missing_glyph_ = std::move(callback); }
  void on_script_face_opened(std::function<void(std::string_view)> callback) {
    on_script_face_opened_ = std::move(callback);
  }
  std::vector<std::string_view> opened_script_faces() const;

  TextShaper& shaper() { return shaper_; }
  LayoutCache& layouts() { return layouts_; }
  const InterfaceThread& thread() const { return thread_; }

 private:
  struct ScriptSource;
  struct ScriptSizes;
  struct ScriptLoader;
  ScriptSource* open_script_source(size_t font, size_t face);
  bool load_script_glyph(ImFont* font, ImFontBaked* baked, ScriptSizes& sizes, ImWchar c, ImFontGlyph* glyph,
                         float* advance);
  void destroy_script_sizes(ImFont* font, ImFontBaked* baked, ScriptSizes& sizes);
  void close_script_sources(ImFont* font);
  void announce_script_face(size_t face);
  void report_missing_glyph(char32_t c) const;

  InterfaceThread thread_;
  std::unique_ptr<ImFontAtlas> atlas_;
  std::array<ImFont*, 3> fonts_{};
  float main_share_ = 0.0f;  // Inter's em over ascender + descender; 0: Inter unreadable
  std::vector<std::unique_ptr<ScriptSource>> script_sources_;  // per font, then per face; made when first asked
  std::vector<float> script_scales_;                           // per face: its em share, -1 until read
  std::function<void(char32_t)> on_missing_glyph_;
  std::function<void(std::string_view)> on_script_face_opened_;
  std::vector<bool> announced_;  // per script face
  TextShaper shaper_;
  LayoutCache layouts_;
  uint64_t frame_ = 0;
};

// Widgets are free functions: like the toolkit's context, the library is
// bound by the frame drawing. Null before any frame (the toolkit's font then).
FontLibrary* current_fonts();

ImFont* theme_font(FontFace face, float size);
float baseline_offset(FontFace face, float size);
void push_font(FontFace face, float size);
void pop_font();
inline FontFace bold_family() { return FontFace::SemiBold; }

}  // namespace kerno

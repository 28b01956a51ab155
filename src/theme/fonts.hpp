#pragma once
// The font faces of the interface and the atlas they are baked into.
//
// Dear ImGui bakes every face at each size it is used at, so the atlas holds
// one font per (face, size) pair of the FontSetup. Inter carries the text;
// Symbola is merged after it for the icons and emoji Inter lacks, but only
// for the characters the program asks for (icon text, catalogue names):
// whole symbol ranges at every size would not fit a 4096 × 4096 atlas.
//
// Font pointers change whenever the atlas is rebuilt: look fonts up with get()
// in the frame that uses them instead of keeping them.

#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace kerno {

enum class FontFace { Regular, SemiBold, Monospace };

struct FontSpec {
  FontFace face = FontFace::Regular;
  float size = 14.0f;
  // Also bake the characters of catalogue names that the base ranges miss
  // (set for the sizes lists and cards use).
  bool catalog_glyphs = false;
};

struct FontSetup {
  std::vector<FontSpec> fonts;  // the first one is the default font
  std::string icon_text;        // UTF-8: every character here comes from the symbol face
};

// Inter at the interface's text sizes with the icons in use; the theme refines it.
FontSetup default_font_setup();

class FontLibrary {
 public:
  // Replaces the setup; the atlas is rebuilt before the next frame.
  void configure(FontSetup setup);
  // Adds the characters of `text` (catalogue names, UTF-8) that are not baked
  // yet; when any is new, the atlas is rebuilt before the next frame.
  // Returns whether a rebuild was asked for.
  bool add_catalog_text(std::string_view text);

  bool rebuild_pending() const { return rebuild_pending_; }

  // Clears `atlas` and bakes the setup into it (no texture upload: the window
  // shell does that). When the builder fails, the atlas gets the toolkit's
  // default font instead and the result is false.
  bool build(ImFontAtlas& atlas);

  // The font of `face` at `size` from the last build; the default font when
  // there is no such pair; nullptr before the first build.
  ImFont* get(FontFace face, float size) const;

 private:
  struct Baked {
    FontSpec spec;
    ImFont* font = nullptr;
  };

  FontSetup setup_ = default_font_setup();
  ImFontGlyphRangesBuilder catalog_glyphs_;
  bool rebuild_pending_ = true;
  std::vector<Baked> baked_;
  // Range arrays the atlas reads until its build is done.
  ImVector<ImWchar> text_ranges_, text_catalog_ranges_, icon_ranges_, icon_catalog_ranges_;
};

}  // namespace kerno

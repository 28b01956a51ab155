#pragma once
// The font faces of the interface and the atlas they are baked into.
//
// Dear ImGui bakes every face at each size it is used at, so an atlas holds
// one font per (face, size) pair of the FontSetup. Inter carries the text;
// Symbola is merged after it for the icons and emoji Inter lacks, but only
// for the characters the program asks for (icon text, catalogue names):
// whole symbol ranges at every size would not fit a 4096 × 4096 atlas.
//
// Baking takes a few hundred milliseconds, so the window shell bakes on a
// worker thread and swaps the new atlas in between two frames; until then the
// previous fonts stay in use. Font pointers therefore change after a bake:
// look fonts up with FontLibrary::get in the frame that uses them.

#include <memory>
#include <optional>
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

// A baked atlas and where each requested font ended up in it.
struct BakedFonts {
  struct Entry {
    FontSpec spec;
    ImFont* font = nullptr;
  };
  ImFontAtlas atlas;
  std::vector<Entry> fonts;
  bool complete = false;  // false: the builder failed and the atlas holds the default font

  // The font of `face` at `size`; the first font when there is no such pair.
  ImFont* get(FontFace face, float size) const;
};

// Everything a bake needs, copied so that it can run on any thread.
struct FontBakeRequest {
  FontSetup setup;
  ImFontGlyphRangesBuilder catalog_glyphs;
};

// Bakes the fonts of `request` into a new atlas (pixels built, nothing
// uploaded). Touches no toolkit context: safe on a worker thread.
std::unique_ptr<BakedFonts> bake_fonts(const FontBakeRequest& request);

// The interface's fonts: what is wanted, and the bake in use. Interface thread only.
class FontLibrary {
 public:
  // Replaces the setup: a bake follows.
  void configure(FontSetup setup);
  // Adds the characters of `text` (catalogue names, UTF-8) that no font has
  // yet; when any is new a bake follows. Returns whether one was asked for.
  bool add_catalog_text(std::string_view text);

  // The font of `face` at `size` from the bake in use (the first font when
  // there is no such pair); nullptr before the first bake is installed.
  ImFont* get(FontFace face, float size) const;

  // For the window shell: what to bake when something changed since the last
  // request was taken.
  std::optional<FontBakeRequest> take_bake_request();
  // Puts a finished bake in use and returns its atlas; the previous bake is
  // released, so the toolkit must be switched to the new atlas at once.
  ImFontAtlas* install(std::unique_ptr<BakedFonts> baked);
  // Takes the request and bakes it here (start-up, tests).
  ImFontAtlas* bake_now();

 private:
  FontSetup setup_ = default_font_setup();
  ImFontGlyphRangesBuilder catalog_glyphs_;
  bool changed_ = true;
  std::unique_ptr<BakedFonts> baked_;
};

}  // namespace kerno

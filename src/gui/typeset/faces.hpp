#pragma once
// The one table of faces, read by the toolkit's font chain and the shaper
// alike: a face added here is drawn by both. Inter, its fallbacks, then the
// script faces, each asked only for its blocks. The colour emoji face is the
// shaper's alone (the toolkit's loader draws its bitmaps blank).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kerno {

enum class FontFace { Regular, SemiBold, Monospace };

// Faces by number (ShapedGlyph::face): the fixed ones, then each script face
// regular, then each bold.
enum : uint16_t { kInterRegular, kInterSemiBold, kSymbola, kEmoji, kIcons, kLatinSans, kLatinSansBold, kFirstScriptFace };
size_t face_count();
std::span<const unsigned char> face_bytes(uint16_t face);
// The bold slot of a script face that has no bold weight: its strokes are thickened.
bool face_thickened(uint16_t face);
// The faces a family falls back on after its main face, in order.
std::span<const uint16_t> fallback_faces(bool bold);

size_t script_face_count();
std::string_view script_face_name(size_t script);
std::span<const unsigned char> script_face_bytes(size_t script, bool bold = false);
bool script_face_asked_for(size_t script, char32_t c);
uint16_t script_face(size_t script, bool bold);
std::optional<size_t> face_script(uint16_t face);

}  // namespace kerno

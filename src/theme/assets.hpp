#pragma once
// Files compiled into the program at build time (see cmake/embed.cmake): the
// font faces come from the installed font packages, the brand images are
// rasterised from assets/*.svg.

#include <span>

namespace kerno::assets {

std::span<const unsigned char> inter_regular();   // Inter, weight 400 (OpenType)
std::span<const unsigned char> inter_semibold();  // Inter, weight 600 (OpenType)
std::span<const unsigned char> symbola();         // symbols and emoji, monochrome outlines
// Faces for the scripts of catalogue names that Inter lacks.
std::span<const unsigned char> cjk_face();         // WenQuanYi Micro Hei (collection, face 0): CJK and Hangul
std::span<const unsigned char> arabic_face();      // Noto Sans Arabic
std::span<const unsigned char> hebrew_face();      // Noto Sans Hebrew
std::span<const unsigned char> devanagari_face();  // Noto Sans Devanagari
std::span<const unsigned char> thai_face();        // Noto Sans Thai
std::span<const unsigned char> brand_icon_png();  // 512 × 512 RGBA: the brand mark
std::span<const unsigned char> brand_logo_png();  // 451 × 333 RGBA: the mark above the wordmark

}  // namespace kerno::assets

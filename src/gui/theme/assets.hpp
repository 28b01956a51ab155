#pragma once
// Files compiled into the program at build time (see cmake/embed.cmake): the
// font faces come from the installed font packages, the brand images are
// rasterised from assets/*.svg.

#include <span>

namespace kerno::assets {

std::span<const unsigned char> inter_regular();   // Inter, weight 400 (OpenType)
std::span<const unsigned char> inter_semibold();  // Inter, weight 600 (OpenType)
std::span<const unsigned char> symbola();         // symbols and emoji, monochrome outlines
std::span<const unsigned char> emoji_face();      // Noto Color Emoji: colour bitmaps (CBDT), for shaped text
std::span<const unsigned char> icon_face();       // Material Icons: the interface's icons (theme/icons.hpp)
std::span<const unsigned char> latin_sans();      // Noto Sans: Latin letters Inter lacks (small capitals...)
std::span<const unsigned char> latin_sans_bold(); // Noto Sans Bold
// Faces for the scripts of catalogue names that Inter lacks; all but the CJK
// face have a bold weight too (`*_bold_face`).
std::span<const unsigned char> cjk_face();         // WenQuanYi Micro Hei (collection, face 0): CJK and Hangul
std::span<const unsigned char> arabic_face();      // Noto Sans Arabic
std::span<const unsigned char> hebrew_face();      // Noto Sans Hebrew
std::span<const unsigned char> devanagari_face();  // Noto Sans Devanagari
std::span<const unsigned char> thai_face();        // Noto Sans Thai
std::span<const unsigned char> bengali_face();     // Noto Sans Bengali
std::span<const unsigned char> gurmukhi_face();    // Noto Sans Gurmukhi
std::span<const unsigned char> gujarati_face();    // Noto Sans Gujarati
std::span<const unsigned char> tamil_face();       // Noto Sans Tamil
std::span<const unsigned char> telugu_face();      // Noto Sans Telugu
std::span<const unsigned char> kannada_face();     // Noto Sans Kannada
std::span<const unsigned char> malayalam_face();   // Noto Sans Malayalam
std::span<const unsigned char> sinhala_face();     // Noto Sans Sinhala
std::span<const unsigned char> lao_face();         // Noto Sans Lao
std::span<const unsigned char> myanmar_face();     // Noto Sans Myanmar
std::span<const unsigned char> khmer_face();       // Noto Sans Khmer
std::span<const unsigned char> georgian_face();    // Noto Sans Georgian
std::span<const unsigned char> armenian_face();    // Noto Sans Armenian
std::span<const unsigned char> ethiopic_face();    // Noto Sans Ethiopic
std::span<const unsigned char> arabic_bold_face();
std::span<const unsigned char> hebrew_bold_face();
std::span<const unsigned char> devanagari_bold_face();
std::span<const unsigned char> thai_bold_face();
std::span<const unsigned char> bengali_bold_face();
std::span<const unsigned char> gurmukhi_bold_face();
std::span<const unsigned char> gujarati_bold_face();
std::span<const unsigned char> tamil_bold_face();
std::span<const unsigned char> telugu_bold_face();
std::span<const unsigned char> kannada_bold_face();
std::span<const unsigned char> malayalam_bold_face();
std::span<const unsigned char> sinhala_bold_face();
std::span<const unsigned char> lao_bold_face();
std::span<const unsigned char> myanmar_bold_face();
std::span<const unsigned char> khmer_bold_face();
std::span<const unsigned char> georgian_bold_face();
std::span<const unsigned char> armenian_bold_face();
std::span<const unsigned char> ethiopic_bold_face();
std::span<const unsigned char> brand_icon_png();  // 512 × 512 RGBA: the brand mark
std::span<const unsigned char> brand_logo_png();  // 451 × 333 RGBA: the mark above the wordmark

}  // namespace kerno::assets

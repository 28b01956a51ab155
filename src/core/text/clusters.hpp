#pragma once
// What a text needs before it can be drawn, and where it may be cut.
//
// Latin, Greek, Cyrillic and CJK text is drawn one glyph per character. Other
// text needs a shaping engine: scripts whose letters join or reorder (Arabic,
// Hebrew marks, the Indic scripts, Thai, Khmer, Myanmar...), combining marks,
// and emoji sequences (flags, keycaps, skin tones, families). A cut, whether
// for an ellipsis or a wrapped row, falls between grapheme clusters, so a
// letter never loses its marks or a flag half of its letters.

#include <cstddef>
#include <string_view>
#include <vector>

namespace kerno {

// Whether `text` holds a character that is drawn only after shaping: a
// letter of a complex or right-to-left script, a combining mark, a joiner or
// a direction mark, a variation selector, an emoji. A scan of the bytes that
// decodes characters only from U+0300 on, so most names stop early.
bool needs_shaping(std::string_view text);

// Whether `c` is drawn as an emoji picture rather than as a text symbol: a
// character whose default is the picture (U+1F4FA 📺, U+26BD ⚽, a regional
// indicator), not one that needs U+FE0F to become one (U+2605 ★).
bool emoji_by_default(char32_t c);

// The byte offsets at which grapheme clusters start, 0 first and the text's
// size last: a cut at any of them keeps every cluster whole.
std::vector<size_t> grapheme_breaks(std::string_view text);

// Whether every character of `text` is a grapheme cluster of its own (but
// for CR LF), as in most Latin, Greek, Cyrillic and CJK names: no mark,
// joiner, Hangul jamo, regional indicator or prepended sign joins another.
// A scan without a break iterator, so that a caller may walk such text by
// characters instead of asking for grapheme_breaks.
bool each_character_a_cluster(std::string_view text);

// The byte offsets at which a line may break (after spaces, between Thai or
// CJK words...), the text's size last; 0 is not among them.
std::vector<size_t> line_breaks(std::string_view text);

}  // namespace kerno

#pragma once
// What a text needs before it can be drawn, and where it may be cut.
//
// Text whose every character is a grapheme cluster of its own, and that has
// no right-to-left or joining letter, no emoji picture and no invisible
// character, is drawn one glyph per character (most Latin, Greek, Cyrillic
// and CJK names). All other text needs a shaping engine, which Unicode's own
// properties decide (ICU), whatever the block. A cut, whether for an
// ellipsis or a wrapped row, falls between grapheme clusters, so a letter
// never loses its marks or a flag half of its letters.

#include <cstddef>
#include <string_view>
#include <vector>

namespace kerno {

// The interface's own texts put this noncharacter before each of their icons
// (theme/icons.hpp): a private-use character without it is a provider's, and
// draws no icon. It draws as nothing.
inline constexpr char32_t kIconMark = 0xFDD0;
constexpr bool is_icon_mark(int32_t c) { return c == static_cast<int32_t>(kIconMark); }

// Whether `text` holds a character that is drawn only after shaping: one
// that joins its neighbour into a grapheme cluster (a mark, a joiner, a
// variation selector, a conjoining jamo, a regional indicator...), a letter
// of a right-to-left or joining script, an explicit direction or other
// invisible character, an emoji picture, or a private-use character that is
// not one of the interface's icons. A scan of the bytes that decodes
// characters only from U+0300 on, so most names stop early.
bool needs_shaping(std::string_view text);

// Whether `c` is drawn as an emoji picture rather than as a text symbol: a
// character whose default is the picture (U+1F4FA 📺, U+26BD ⚽, a regional
// indicator), not one that needs U+FE0F to become one (U+2605 ★).
bool emoji_by_default(char32_t c);

// The byte offsets at which grapheme clusters start, 0 first and the text's
// size last: a cut at any of them keeps every cluster whole.
std::vector<size_t> grapheme_breaks(std::string_view text);

// Whether every character of `text` is a grapheme cluster of its own (but
// for CR LF), as in most Latin, Greek, Cyrillic, CJK and Hangul names: no
// mark, joiner, conjoining jamo, regional indicator or prepended sign joins
// another.
// A scan without a break iterator, so that a caller may walk such text by
// characters instead of asking for grapheme_breaks.
bool each_character_a_cluster(std::string_view text);

// The most bytes of one text that are ever itemized, shaped or measured for
// drawing: more than a window of any size shows in the rows of one label.
inline constexpr size_t kMaxDrawnBytes = 16 * 1024;

// `text` cut for drawing: at most `limit` bytes, ending between two grapheme
// clusters (a cluster of more than 512 bytes is cut between characters).
// Only the bytes around the cut are read. Text within the limit comes back whole.
std::string_view drawable_text(std::string_view text, size_t limit = kMaxDrawnBytes);

// The byte offsets at which a line may break (after spaces, between Thai or
// CJK words...), the text's size last; 0 is not among them.
std::vector<size_t> line_breaks(std::string_view text);

}  // namespace kerno

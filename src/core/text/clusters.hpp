#pragma once
// What a text needs before it can be drawn (Unicode's properties decide,
// never a table of blocks), and where it may be cut: always between grapheme
// clusters, so a letter keeps its marks and a flag its halves.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kerno {

// Put before each interface icon (theme/icons.hpp): a private-use character
// without it is a provider's. Draws as nothing.
inline constexpr char32_t kIconMark = 0xFDD0;
constexpr bool is_icon_mark(int32_t c) { return c == static_cast<int32_t>(kIconMark); }

// A character that joins its neighbour, a right-to-left or joining letter,
// an invisible one, an emoji picture, or a private-use one that is no icon.
bool needs_shaping(std::string_view text);

// A picture by default (📺, a regional indicator), not only after U+FE0F (★).
bool emoji_by_default(char32_t c);

std::vector<size_t> grapheme_breaks(std::string_view text);

// Without a break iterator, so callers may walk such text by characters.
bool each_character_a_cluster(std::string_view text);

inline constexpr size_t kMaxDrawnBytes = 16 * 1024;

// At most `limit` bytes, cut between clusters (before a cluster the limit
// falls in, however long; nothing when that cluster starts the text); only
// the bytes around the cut, and those of that cluster, are read. Shorter
// than `text`: the text was cut, and a drawing of it must say so.
std::string_view drawable_text(std::string_view text, size_t limit = kMaxDrawnBytes);

std::vector<size_t> line_breaks(std::string_view text);

// A name quoted in a sentence: at most kNameInSentenceClusters clusters of at
// most four bytes on average, cut between clusters and ending in "…", so the
// sentence's end ("in VLC") still shows in the few rows a notice has.
inline constexpr size_t kNameInSentenceClusters = 48;
std::string name_in_sentence(std::string_view name);

}  // namespace kerno

#include "text/clusters.hpp"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace kerno {
namespace {

struct Range {
  char32_t first, last;
};

// Blocks whose characters are drawn only after shaping.
constexpr Range kShapedBlocks[] = {
    {0x0300, 0x036F},   // combining diacritical marks
    {0x0483, 0x0489},   // Cyrillic combining marks
    {0x0590, 0x08FF},   // Hebrew, Arabic, Syriac, Thaana, N'Ko, Samaritan, Mandaic
    {0x0900, 0x0DFF},   // the Indic scripts, Sinhala
    {0x0E00, 0x0FFF},   // Thai, Lao, Tibetan
    {0x1000, 0x109F},   // Myanmar
    {0x1700, 0x18AF},   // Philippine scripts, Khmer, Mongolian
    {0x1900, 0x1DFF},   // Limbu to Vedic extensions, combining supplements
    {0x200C, 0x200F},   // joiners, direction marks
    {0x202A, 0x202E},   // direction embeddings
    {0x2066, 0x2069},   // direction isolates
    {0x20D0, 0x20FF},   // combining marks for symbols (the keycap)
    {0xA800, 0xABFF},   // Indic and South-East Asian extensions
    {0xFB1D, 0xFDFF},   // Hebrew and Arabic presentation forms
    {0xFE00, 0xFE0F},   // variation selectors
    {0xFE20, 0xFE2F},   // combining half marks
    {0xFE70, 0xFEFF},   // Arabic presentation forms
    {0x10800, 0x11FFF}, // historic right-to-left scripts, Brahmi and its descendants
    {0x1E800, 0x1EFFF}, // Adlam, Arabic mathematical letters
    {0x1F000, 0x1FAFF}, // emoji, regional indicators
    {0xE0000, 0xE01EF}, // tags (subdivision flags), variation selectors
};

bool in_shaped_block(char32_t c) {
  return std::any_of(std::begin(kShapedBlocks), std::end(kShapedBlocks),
                     [c](const Range& range) { return c >= range.first && c <= range.last; });
}

struct UTextCloser {
  void operator()(UText* text) const { utext_close(text); }
};
struct BreakCloser {
  void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// One iterator of each kind per thread, reused: opening one loads its rules.
UBreakIterator* thread_iterator(UBreakIteratorType type) {
  thread_local std::unique_ptr<UBreakIterator, BreakCloser> characters, lines;
  std::unique_ptr<UBreakIterator, BreakCloser>& slot = type == UBRK_CHARACTER ? characters : lines;
  if (!slot) {
    UErrorCode status = U_ZERO_ERROR;
    slot.reset(ubrk_open(type, "", nullptr, 0, &status));
    if (U_FAILURE(status)) slot.reset();
  }
  return slot.get();
}

// The iterator's boundaries over `text`, as byte offsets (UTF-8 text keeps its
// own offsets). Without an iterator every byte offset of a character counts.
std::vector<size_t> boundaries(std::string_view text, UBreakIteratorType type) {
  std::vector<size_t> found;
  UBreakIterator* iterator = thread_iterator(type);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, UTextCloser> utext(
      text.size() <= INT32_MAX ? utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status)
                               : nullptr);
  if (iterator && utext && U_SUCCESS(status)) ubrk_setUText(iterator, utext.get(), &status);
  if (!iterator || !utext || U_FAILURE(status)) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t at = 0; at < text.size(); ++at)
      if ((bytes[at] & 0xC0) != 0x80 && (at > 0 || type == UBRK_CHARACTER)) found.push_back(at);
    found.push_back(text.size());
    return found;
  }
  for (int32_t at = type == UBRK_CHARACTER ? ubrk_first(iterator) : ubrk_following(iterator, 0); at != UBRK_DONE;
       at = ubrk_next(iterator))
    found.push_back(static_cast<size_t>(at));
  // Leave nothing pointing at the text once it is gone.
  ubrk_setText(iterator, nullptr, 0, &status);
  if (found.empty() || found.back() != text.size()) found.push_back(text.size());
  return found;
}

}  // namespace

bool needs_shaping(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(std::min(text.size(), size_t{INT32_MAX}));
  for (int32_t at = 0; at < length;) {
    // Below 0xCC lie ASCII, continuation bytes and the lead bytes of
    // U+0080–U+02FF: nothing there needs shaping.
    if (bytes[at] < 0xCC) {
      ++at;
      continue;
    }
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (c < 0) continue;
    const auto point = static_cast<char32_t>(c);
    if (in_shaped_block(point) || (point >= 0x2300 && point <= 0x2BFF && emoji_by_default(point))) return true;
  }
  return false;
}

bool emoji_by_default(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION) ||
         (c >= 0x1F1E6 && c <= 0x1F1FF);
}

std::vector<size_t> grapheme_breaks(std::string_view text) { return boundaries(text, UBRK_CHARACTER); }

bool each_character_a_cluster(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(std::min(text.size(), size_t{INT32_MAX}));
  for (int32_t at = 0; at < length;) {
    // ASCII joins nothing (CR LF aside).
    if (bytes[at] < 0x80) {
      ++at;
      continue;
    }
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (c < 0) return false;  // the break iterator decides where an ill-formed sequence ends
    switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
      case U_GCB_OTHER:
      case U_GCB_CONTROL:
      case U_GCB_CR:
      case U_GCB_LF: break;
      default: return false;
    }
  }
  return true;
}

std::vector<size_t> line_breaks(std::string_view text) { return boundaries(text, UBRK_LINE); }

}  // namespace kerno

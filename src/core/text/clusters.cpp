#include "text/clusters.hpp"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

#include "text/utf8.hpp"

namespace kerno {
namespace {

// Hangul syllables stand alone; a jamo that would join one is itself joining.
bool joins_neighbour(UChar32 c) {
  switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_OTHER:
    case U_GCB_CONTROL:
    case U_GCB_CR:
    case U_GCB_LF:
    case U_GCB_LV:
    case U_GCB_LVT: return false;
    default: return true;
  }
}

bool drawn_only_shaped(UChar32 c) {
  if (joins_neighbour(c)) return true;
  switch (u_charDirection(c)) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_POP_DIRECTIONAL_FORMAT:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_FIRST_STRONG_ISOLATE:
    case U_POP_DIRECTIONAL_ISOLATE: return true;
    default: break;
  }
  switch (u_getIntPropertyValue(c, UCHAR_JOINING_TYPE)) {
    case U_JT_NON_JOINING:
    case U_JT_TRANSPARENT: break;
    default: return true;
  }
  return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || emoji_by_default(static_cast<char32_t>(c)) ||
         (u_charType(c) == U_PRIVATE_USE_CHAR && !is_icon_mark(c));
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

// Without an iterator every character's offset counts.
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
  ubrk_setText(iterator, nullptr, 0, &status);
  if (found.empty() || found.back() != text.size()) found.push_back(text.size());
  return found;
}

UChar32 character_at(const uint8_t* bytes, size_t at, size_t size) {
  auto offset = static_cast<int32_t>(at);
  UChar32 c = 0;
  U8_NEXT(bytes, offset, static_cast<int32_t>(std::min<size_t>(size, INT32_MAX)), c);
  return c < 0 ? 0xFFFD : c;
}

size_t previous_start(const uint8_t* bytes, size_t at) {
  do --at;
  while (at > 0 && (bytes[at] & 0xC0) == 0x80);
  return at;
}

constexpr bool regional_indicator(UChar32 c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

bool hangul_joins(int32_t before, int32_t after) {
  switch (before) {
    case U_GCB_L: return after == U_GCB_L || after == U_GCB_V || after == U_GCB_LV || after == U_GCB_LVT;
    case U_GCB_LV:
    case U_GCB_V: return after == U_GCB_V || after == U_GCB_T;
    case U_GCB_LVT:
    case U_GCB_T: return after == U_GCB_T;
    default: return false;
  }
}

// Whether the grapheme rules break between `before` and `after` whatever
// comes earlier: false where they might not (an emoji after a joiner, a
// consonant after a virama that may link it, regional indicators, whose
// pairing depends on their run).
bool breaks_between(UChar32 before, UChar32 after) {
  const int32_t a = u_getIntPropertyValue(before, UCHAR_GRAPHEME_CLUSTER_BREAK);
  const int32_t b = u_getIntPropertyValue(after, UCHAR_GRAPHEME_CLUSTER_BREAK);
  if (a == U_GCB_CR) return b != U_GCB_LF;
  if (a == U_GCB_CONTROL || a == U_GCB_LF) return true;
  if (b == U_GCB_CONTROL || b == U_GCB_CR || b == U_GCB_LF) return true;
  if (b == U_GCB_EXTEND || b == U_GCB_ZWJ || b == U_GCB_SPACING_MARK) return false;
  if (a == U_GCB_PREPEND || a == U_GCB_ZWJ || a == U_GCB_REGIONAL_INDICATOR) return false;
  if (a == U_GCB_EXTEND && u_getIntPropertyValue(after, UCHAR_INDIC_SYLLABIC_CATEGORY) == U_INSC_CONSONANT) return false;
  return !hangul_joins(a, b);
}

// Regional indicators are four bytes each (F0 9F 87 A6..BF): how many end at `at`.
size_t indicators_before(const uint8_t* bytes, size_t at) {
  size_t count = 0;
  for (; at >= 4 && bytes[at - 4] == 0xF0 && bytes[at - 3] == 0x9F && bytes[at - 2] == 0x87 && bytes[at - 1] >= 0xA6 &&
         bytes[at - 1] <= 0xBF;
       at -= 4)
    ++count;
  return count;
}

// The last offset at or before `at` (a character's start) where a cluster
// surely starts, looking no further back than `floor`; none when a cluster
// covers all of that. Indicators pair from their run's start, however far.
std::optional<size_t> cluster_start_at_or_before(std::string_view text, size_t at, size_t floor) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  while (at > 0) {
    const size_t start = previous_start(bytes, at);
    const UChar32 before = character_at(bytes, start, text.size());
    const UChar32 after = at < text.size() ? character_at(bytes, at, text.size()) : 0;
    if (at >= text.size() || breaks_between(before, after)) return at;
    if (regional_indicator(before) && regional_indicator(after)) {
      const size_t run = indicators_before(bytes, at);
      if (run % 2 == 0) return at;
      if (run > 1) return at - 4;
    }
    if (start < floor) return std::nullopt;
    at = start;
  }
  return size_t{0};
}

}  // namespace

bool needs_shaping(std::string_view text) {
  bool after_icon_mark = false;
  // Below 0xCC lie ASCII, continuation bytes and the lead bytes of
  // U+0080–U+02FF: nothing there joins, turns or is a picture.
  return any_utf8_char(
      text, 0xCC,
      [&](UChar32 c) {
        if (c < 0) {
          after_icon_mark = false;
          return false;
        }
        if (is_icon_mark(c)) {
          after_icon_mark = true;
          return false;
        }
        const bool icon = after_icon_mark && u_charType(c) == U_PRIVATE_USE_CHAR;
        after_icon_mark = false;
        return !icon && drawn_only_shaped(c);
      },
      [&] { after_icon_mark = false; });
}

bool emoji_by_default(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION) ||
         (c >= 0x1F1E6 && c <= 0x1F1FF);
}

std::vector<size_t> grapheme_breaks(std::string_view text) { return boundaries(text, UBRK_CHARACTER); }

bool each_character_a_cluster(std::string_view text) {
  // The break iterator decides where an ill-formed sequence ends.
  return !any_utf8_char(text, 0x80, [](UChar32 c) { return c < 0 || joins_neighbour(c); });
}

std::vector<size_t> line_breaks(std::string_view text) { return boundaries(text, UBRK_LINE); }

std::string name_in_sentence(std::string_view name) {
  std::string_view shown = drawable_text(name, 4 * kNameInSentenceClusters);
  if (const std::vector<size_t> clusters = grapheme_breaks(shown); clusters.size() > kNameInSentenceClusters + 1)
    shown = shown.substr(0, clusters[kNameInSentenceClusters]);
  if (shown.size() == name.size()) return std::string(name);
  while (shown.ends_with(' ')) shown.remove_suffix(1);
  return std::string(shown) + "\xE2\x80\xA6";
}

std::string_view drawable_text(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t cut = limit;
  while (cut > 0 && (bytes[cut] & 0xC0) == 0x80) --cut;
  // Only bytes around the cut are read: a name drawn every frame costs the
  // same however long it is. The break iterator starts where a cluster
  // surely starts, so what it finds holds in the whole text. Where the quick
  // look finds none (a cluster longer than the look, a script whose marks
  // may join the next letter) the iterator starts at the text's start: it
  // backs up from the cut by its own rules, no further than the cluster the
  // cut falls in.
  constexpr size_t kBack = 512, kAhead = 64;
  const std::optional<size_t> sure = cluster_start_at_or_before(text, cut, cut > kBack ? cut - kBack : 0);
  const size_t from = sure.value_or(0);
  const size_t to = std::min(text.size(), cut + kAhead);
  UBreakIterator* iterator = thread_iterator(UBRK_CHARACTER);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, UTextCloser> utext(
      utext_openUTF8(nullptr, text.data() + from, static_cast<int64_t>(to - from), &status));
  if (iterator && utext && U_SUCCESS(status)) ubrk_setUText(iterator, utext.get(), &status);
  if (!iterator || !utext || U_FAILURE(status)) return text.substr(0, sure.value_or(cut));
  const auto offset = static_cast<int32_t>(cut - from);
  if (!ubrk_isBoundary(iterator, offset)) {
    // A cluster that starts the text and outgrows the limit leaves nothing.
    const int32_t before = ubrk_preceding(iterator, offset);
    cut = from + (before == UBRK_DONE ? 0 : static_cast<size_t>(before));
  }
  ubrk_setText(iterator, nullptr, 0, &status);
  return text.substr(0, cut);
}

}  // namespace kerno

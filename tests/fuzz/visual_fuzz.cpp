// Text as it is drawn: joining Arabic letters and the visual order of a line
// lose no character and change none but in form. Every character that is
// not a format character (direction marks, joiners) comes out, as itself,
// as a presentation form or ligature holding it, or as its mirror image; and
// nothing comes out that was not in.
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <map>

#include "fuzz_input.hpp"
#include "text/utf8.hpp"
#include "text/visual.hpp"

namespace {

using kerno::fuzz::fail;

// The characters of `text` that must survive, each taken with its mirror
// image as one and decomposed to its letters (a presentation form or
// ligature to the letters it stands for), with their counts.
std::map<UChar32, size_t> letters_of(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* decompose = unorm2_getNFKDInstance(&status);
  if (U_FAILURE(status)) fail();
  std::map<UChar32, size_t> letters;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t at = 0; at < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (c < 0) fail();  // drawn text is valid UTF-8, and stays so
    if (u_charType(c) == U_FORMAT_CHAR) continue;
    // The pair first: a mirror image may decompose where its pair does not
    // (U+2224 does, U+2AEE does not).
    c = std::min(c, u_charMirror(c));
    UChar parts[U16_MAX_LENGTH * 18];
    status = U_ZERO_ERROR;
    int32_t count = unorm2_getDecomposition(decompose, c, parts, static_cast<int32_t>(std::size(parts)), &status);
    if (U_FAILURE(status)) fail();
    if (count < 0) {  // no decomposition: the character itself
      count = 0;
      U16_APPEND_UNSAFE(parts, count, c);
    }
    for (int32_t i = 0; i < count;) {
      UChar32 part = 0;
      U16_NEXT(parts, i, count, part);
      ++letters[std::min(part, u_charMirror(part))];
    }
  }
  return letters;
}

// `text` without its format characters, in order.
std::string drawn_characters(std::string_view text) {
  std::string kept;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t at = 0; at < length;) {
    const int32_t begin = at;
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (u_charType(c) != U_FORMAT_CHAR)
      kept.append(text.substr(static_cast<size_t>(begin), static_cast<size_t>(at - begin)));
  }
  return kept;
}

void check(std::string_view in, std::string_view out, const std::map<UChar32, size_t>& letters) {
  // A letter grows from two bytes to a presentation form's three at most.
  if (out.size() > in.size() + in.size() / 2) fail();
  if (letters_of(out) != letters) fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kerno;
  // Drawn text has been made valid UTF-8 on its way in.
  const std::string text = decode_utf8_lossy(fuzz::text_of(data, size));
  const std::map<UChar32, size_t> letters = letters_of(text);

  const std::string joined = join_arabic_letters(text);
  check(text, joined, letters);
  check(text, visual_line(text), letters);
  check(text, visual_order(joined, TextDirection::LeftToRight), letters);
  check(text, visual_order(joined, TextDirection::RightToLeft), letters);
  // What the widgets hand back unconverted needs no conversion: it would
  // at most lose format characters (joiners).
  if (!has_right_to_left(text) &&
      (drawn_characters(visual_line(text)) != drawn_characters(text) || joined != text))
    fail();

  // A row cut short: the same, and the ellipsis.
  VisualTextCache cache;
  const std::string_view row = cache.row(cache.joined(text), paragraph_direction(text), true);
  if (letters_of(row) != letters_of(text + "\xE2\x80\xA6")) fail();
  return 0;
}

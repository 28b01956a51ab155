#include "text/visual.hpp"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/ushape.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

namespace kerno {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr char16_t kArabicLetterMark = 0x061C;

// Characters of right-to-left scripts, and the explicit direction marks.
bool moves_text(UChar32 c) {
  return (c >= 0x0590 && c <= 0x08FF) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// ICU works in UTF-16. Ill-formed bytes become U+FFFD (drawn text has been
// made valid UTF-8 on the way in; this only keeps a stray byte harmless).
std::u16string to_utf16(std::string_view text) {
  std::u16string out;
  if (text.size() > INT32_MAX / 2) return out;
  out.resize(text.size());
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
  return out;
}

std::string to_utf8(std::u16string_view text) {
  std::string out;
  if (text.size() > INT32_MAX / 3) return out;
  out.resize(text.size() * 3);
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                     static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
  return out;
}

// The alefs ICU joins to a preceding lam, and the ligatures it makes of them.
bool is_alef(char16_t c) { return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627; }
bool is_lam_alef(char16_t c) { return c >= 0xFEF5 && c <= 0xFEFC; }
// Characters handed to ICU as stand-ins (see join_arabic_letters).
bool is_stand_in_source(char16_t c) { return c == 0 || c == 0xFFFE || c == 0xFFFF || (c >= 0x065C && c <= 0x065F); }

struct BidiCloser {
  void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};

UBiDi* thread_bidi() {
  // One per thread, reused: ubidi grows its buffers as lines need them.
  thread_local std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_open());
  return bidi.get();
}

}  // namespace

bool has_right_to_left(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(std::min(text.size(), size_t{INT32_MAX}));
  for (int32_t at = 0; at < length;) {
    // Below 0xD6 lie ASCII, continuation bytes and the lead bytes of
    // U+0080–U+057F (Latin, Greek, Cyrillic): nothing there moves.
    if (bytes[at] < 0xD6) {
      ++at;
      continue;
    }
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (moves_text(c)) return true;
  }
  return false;
}

TextDirection paragraph_direction(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(std::min(text.size(), size_t{INT32_MAX}));
  for (int32_t at = 0; at < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (c < 0) continue;
    switch (u_charDirection(c)) {
      case U_LEFT_TO_RIGHT: return TextDirection::LeftToRight;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC: return TextDirection::RightToLeft;
      default: break;
    }
  }
  return TextDirection::LeftToRight;
}

std::string join_arabic_letters(std::string_view text) {
  const std::u16string source = to_utf16(text);
  // What ICU must not see: NUL ends the text in its pass that removes the
  // room a lam-alef ligature frees; U+FFFE and U+FFFF are its own markers of
  // that room; U+065C to U+065F, marks since Unicode 4.1, are its internal
  // codes for the four lam-alef ligatures. They go in as stand-ins that join
  // alike (a control: joins nothing; U+0655, a mark: transparent) and come
  // back from the source.
  std::u16string shaped_in = source;
  for (char16_t& c : shaped_in) {
    if (c == 0 || c == 0xFFFE || c == 0xFFFF) c = 0x0001;
    else if (c >= 0x065C && c <= 0x065F) c = 0x0655;
  }
  // Joining replaces letters one for one; a lam-alef pair shrinks to one.
  std::u16string shaped(source.size(), u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      u_shapeArabic(shaped_in.data(), static_cast<int32_t>(shaped_in.size()), shaped.data(),
                    static_cast<int32_t>(shaped.size()),
                    U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL | U_SHAPE_LENGTH_GROW_SHRINK |
                        U_SHAPE_PRESERVE_PRESENTATION,
                    &status);
  if (U_FAILURE(status) || length < 0 || static_cast<size_t>(length) > source.size()) return std::string(text);
  shaped.resize(static_cast<size_t>(length));

  // Each source unit against its shaped one: only the alef of a lam-alef
  // ligature has none.
  std::u16string joined;
  joined.reserve(shaped.size());
  bool alef_taken = false;  // a lam became a lam-alef ligature: the next alef is in it
  size_t at = 0;
  for (const char16_t c : source) {
    if (alef_taken && is_alef(c)) {
      alef_taken = false;
      continue;
    }
    if (at == shaped.size()) return std::string(text);
    const char16_t form = shaped[at++];
    if (is_lam_alef(form) && !is_lam_alef(c)) alef_taken = true;
    if (is_stand_in_source(c)) {
      joined += c;
    } else if (c >= 0x064B && c <= 0x0652 && form >= 0xFE70 && form <= 0xFE7F) {
      // Joining turns the vowel marks into spacing forms (over a tatweel or
      // a space); the combining mark takes no room and is drawn over its letter.
      joined += c;
    } else {
      joined += form;
    }
  }
  // Anything else means ICU did what this reading does not know: keep the
  // text whole rather than lose a letter.
  if (at != shaped.size() || alef_taken) return std::string(text);
  return to_utf8(joined);
}

std::string visual_order(std::string_view line, TextDirection paragraph) {
  const std::u16string source = to_utf16(line);
  UBiDi* bidi = thread_bidi();
  UErrorCode status = U_ZERO_ERROR;
  const UBiDiLevel level = paragraph == TextDirection::RightToLeft ? 1 : 0;
  if (bidi == nullptr) return std::string(line);
  ubidi_setPara(bidi, source.data(), static_cast<int32_t>(source.size()), level, nullptr, &status);
  if (U_FAILURE(status)) return std::string(line);
  // Removing marks and mirroring never make the line longer. Vowel marks
  // come before their letter in a reversed run, where the faces draw them
  // over it: their outlines lie right of the pen, as the glyph that follows.
  std::u16string visual(source.size(), u'\0');
  const int32_t length = ubidi_writeReordered(bidi, visual.data(), static_cast<int32_t>(visual.size()),
                                              UBIDI_DO_MIRRORING | UBIDI_REMOVE_BIDI_CONTROLS, &status);
  if (U_FAILURE(status)) return std::string(line);
  visual.resize(static_cast<size_t>(length));
  // The Arabic letter mark has done its work once the line is ordered, like
  // the marks ICU removes: a format character, never drawn.
  std::erase(visual, kArabicLetterMark);
  return to_utf8(visual);
}

std::string visual_line(std::string_view text) {
  const std::string joined = join_arabic_letters(text);
  return visual_order(joined, paragraph_direction(joined));
}

size_t VisualTextCache::Hash::operator()(const KeyView& key) const {
  return std::hash<std::string_view>()(key.text) ^ (static_cast<size_t>(key.form) * 0x9E3779B97F4A7C15ull);
}

std::string_view VisualTextCache::find_or_make(std::string_view text, Form form) {
  if (auto found = entries_.find(KeyView{text, form}); found != entries_.end()) {
    found->second.frame = frame_;
    return found->second.text;
  }
  std::string made;
  switch (form) {
    case Form::Line: made = visual_line(text); break;
    case Form::Joined: made = join_arabic_letters(text); break;
    case Form::RowLeftToRight: made = visual_order(text, TextDirection::LeftToRight); break;
    case Form::RowRightToLeft: made = visual_order(text, TextDirection::RightToLeft); break;
    case Form::RowLeftToRightCut:
    case Form::RowRightToLeftCut: {
      std::string cut(text);
      cut += kEllipsis;
      made = visual_order(cut, form == Form::RowRightToLeftCut ? TextDirection::RightToLeft
                                                               : TextDirection::LeftToRight);
      break;
    }
  }
  auto [placed, inserted] = entries_.emplace(Key{std::string(text), form}, Entry{std::move(made), frame_});
  return placed->second.text;
}

std::string_view VisualTextCache::line(std::string_view text) {
  return has_right_to_left(text) ? find_or_make(text, Form::Line) : text;
}

std::string_view VisualTextCache::joined(std::string_view text) {
  return has_right_to_left(text) ? find_or_make(text, Form::Joined) : text;
}

std::string_view VisualTextCache::row(std::string_view joined_row, TextDirection paragraph, bool ellipsis) {
  const bool right_to_left = paragraph == TextDirection::RightToLeft;
  // A whole row of a left-to-right paragraph without right-to-left letters is drawn as it is.
  if (!right_to_left && !ellipsis && !has_right_to_left(joined_row)) return joined_row;
  Form form = right_to_left ? Form::RowRightToLeft : Form::RowLeftToRight;
  if (ellipsis) form = right_to_left ? Form::RowRightToLeftCut : Form::RowLeftToRightCut;
  return find_or_make(joined_row, form);
}

void VisualTextCache::new_frame() {
  if (entries_.size() > kKeep) std::erase_if(entries_, [&](const auto& entry) { return entry.second.frame < frame_; });
  ++frame_;
}

}  // namespace kerno

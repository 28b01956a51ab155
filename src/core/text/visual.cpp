/*
 * Prepares text for drawing: it splits a line into runs of one direction in visual order, splits
 * those into pieces of one face and runs of one script, and shapes each piece with HarfBuzz.
 * direction_runs skips ICU for left-to-right lines that contain no character in the moves_text
 * ranges. Otherwise it converts the line to UTF-16 with a table from each unit to its byte offset,
 * so ICU's visual runs come back as byte ranges. Each thread reuses one UBiDi object and keeps a
 * cache from script to language for shaping.
 */
#include "text/visual.hpp"

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "text/utf8.hpp"

namespace kerno {
namespace {

// Covers the Hebrew-to-Arabic blocks, the directional marks, embeddings, overrides and isolates,
// the Hebrew and Arabic presentation forms, and two supplementary right-to-left ranges; any of
// these sends a line through ICU's bidirectional algorithm.
bool moves_text(UChar32 c) {
  return (c >= 0x0590 && c <= 0x08FF) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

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
  // Below 0xD6 lie ASCII, continuation bytes and the lead bytes of
  // U+0080–U+057F (Latin, Greek, Cyrillic): nothing there moves.
  return any_utf8_char(text, 0xD6, [](UChar32 c) { return moves_text(c); });
}

// The first strong character decides and ill-formed bytes are skipped: "123 שלום" is right-to-left
// because digits are not strong; text without a strong character is left-to-right.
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

std::vector<DirectionRun> direction_runs(std::string_view line, TextDirection paragraph) {
  std::vector<DirectionRun> runs;
  if (line.empty()) return runs;
  // The size bound keeps the UTF-16 unit count within ICU's int32_t.
  if ((paragraph == TextDirection::LeftToRight && !has_right_to_left(line)) || line.size() > INT32_MAX / 2) {
    runs.push_back({0, line.size(), paragraph});
    return runs;
  }
  // ICU orders UTF-16: each unit keeps the byte its character starts at.
  std::u16string wide;
  // byte_of[u] is the byte where the character of unit u starts; the extra last entry, the line
  // size, lets a run that ends at the line's end be looked up.
  std::vector<size_t> byte_of;
  wide.reserve(line.size());
  byte_of.reserve(line.size() + 1);
  const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
  const auto length = static_cast<int32_t>(line.size());
  for (int32_t at = 0; at < length;) {
    const auto start = static_cast<size_t>(at);
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    // An ill-formed sequence becomes one U+FFFD unit mapped to its first byte, so the runs still
    // cover every byte.
    if (c < 0) c = 0xFFFD;
    if (U_IS_BMP(c)) {
      wide += static_cast<char16_t>(c);
      byte_of.push_back(start);
    } else {
      wide += static_cast<char16_t>(U16_LEAD(c));
      wide += static_cast<char16_t>(U16_TRAIL(c));
      // Both surrogates map to the same byte: a supplementary character at byte 3 adds 3 twice.
      byte_of.insert(byte_of.end(), 2, start);
    }
  }
  byte_of.push_back(line.size());

  UBiDi* bidi = thread_bidi();
  UErrorCode status = U_ZERO_ERROR;
  if (bidi)
    ubidi_setPara(bidi, wide.data(), static_cast<int32_t>(wide.size()),
                  paragraph == TextDirection::RightToLeft ? 1 : 0, nullptr, &status);
  // Without a bidi object, or on any ICU error, the result is one run in the paragraph direction.
  const int32_t count = bidi && U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : -1;
  if (count < 0 || U_FAILURE(status)) {
    runs.push_back({0, line.size(), paragraph});
    return runs;
  }
  runs.reserve(static_cast<size_t>(count));
  for (int32_t r = 0; r < count; ++r) {
    int32_t start = 0, units = 0;
    // ubidi_getVisualRun gives the r-th run from the left as a logical start and length in units;
    // start + units is at most wide.size(), which byte_of covers.
    const UBiDiDirection way = ubidi_getVisualRun(bidi, r, &start, &units);
    runs.push_back({byte_of[static_cast<size_t>(start)], byte_of[static_cast<size_t>(start + units)],
                    way == UBIDI_RTL ? TextDirection::RightToLeft : TextDirection::LeftToRight});
  }
  return runs;
}

void face_pieces(const DirectionRun& run, std::span<const size_t> cluster_starts,
                 std::span<const uint16_t> cluster_faces, std::vector<FacePiece>& pieces) {
  pieces.clear();
  // Finds the last cluster start at or before `offset`; `cluster_faces` runs parallel to
  // `cluster_starts`. An offset before the first cluster, or a cluster without a face entry, gets
  // face 0.
  auto face_at = [&](size_t offset) -> uint16_t {
    const auto found = std::upper_bound(cluster_starts.begin(), cluster_starts.end(), offset);
    const auto index = static_cast<size_t>(found - cluster_starts.begin());
    return index > 0 && index - 1 < cluster_faces.size() ? cluster_faces[index - 1] : 0;
  };
  for (size_t at = run.begin; at < run.end;) {
    const uint16_t face = face_at(at);
    auto next = std::upper_bound(cluster_starts.begin(), cluster_starts.end(), at);
    while (next != cluster_starts.end() && *next < run.end && face_at(*next) == face) ++next;
    const size_t end = next == cluster_starts.end() ? run.end : std::min(*next, run.end);
    pieces.push_back({at, end, face});
    at = end;
  }
  // Reversing puts a right-to-left run's pieces in left-to-right drawing order, like the runs
  // themselves.
  if (run.direction == TextDirection::RightToLeft) std::reverse(pieces.begin(), pieces.end());
}

std::vector<ScriptRun> script_runs(std::string_view text, size_t begin, size_t end) {
  std::vector<ScriptRun> runs;
  end = std::min(end, text.size());
  // Empty ranges give no runs; ranges beyond int32_t give one Common run without a scan.
  if (begin >= end || end > INT32_MAX) {
    if (begin < end) runs.push_back({begin, end, USCRIPT_COMMON});
    return runs;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  UScriptCode current = USCRIPT_COMMON;
  size_t start = begin;
  for (auto at = static_cast<int32_t>(begin); at < static_cast<int32_t>(end);) {
    const auto here = static_cast<size_t>(at);
    UChar32 c = 0;
    U8_NEXT(bytes, at, static_cast<int32_t>(end), c);
    // Ill-formed bytes are passed over and stay in whatever run contains them.
    if (c < 0) continue;
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &status);
    if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN)
      continue;
    if (current == USCRIPT_COMMON) {
      current = script;  // what led goes with the first script
      continue;
    }
    // A character whose script extensions include the current script stays in the run.
    if (script == current || uscript_hasScript(c, current)) continue;
    // The new run starts at the first character of the new script, so neutrals before it stay
    // behind: in "abc дом" the space ends the Latin run.
    runs.push_back({start, here, current});
    start = here;
    current = script;
  }
  // Text with only shared characters gives one Common run over the whole range.
  runs.push_back({start, end, current});
  return runs;
}

namespace {

// Results, including HB_LANGUAGE_INVALID, are cached per thread by script, so the default locale
// is read once per script on each thread.
hb_language_t language_of(UScriptCode script) {
  thread_local std::vector<std::pair<UScriptCode, hb_language_t>> known;
  for (const auto& [code, language] : known)
    if (code == script) return language;
  const char* name = uscript_getShortName(script);
  hb_language_t language = HB_LANGUAGE_INVALID;
  char likely[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  // If the default locale's likely script is this script, its language is used; for example, a
  // German default locale gives "de" for Latin text.
  uloc_addLikelySubtags(uloc_getDefault(), likely, sizeof likely, &status);
  char locale_script[ULOC_SCRIPT_CAPACITY] = {};
  if (U_SUCCESS(status)) uloc_getScript(likely, locale_script, sizeof locale_script, &status);
  char tag[ULOC_LANG_CAPACITY] = {};
  if (U_SUCCESS(status) && name && std::string_view(locale_script) == name) {
    uloc_getLanguage(likely, tag, sizeof tag, &status);
  } else if (name && script != USCRIPT_COMMON && script != USCRIPT_INHERITED) {
    status = U_ZERO_ERROR;
    const std::string undetermined = std::string("und_") + name;
    if (uloc_addLikelySubtags(undetermined.c_str(), likely, sizeof likely, &status) > 0 && U_SUCCESS(status))
      uloc_getLanguage(likely, tag, sizeof tag, &status);
  }
  // An empty or "und" result leaves the buffer's language unset.
  if (U_SUCCESS(status) && tag[0] != '\0' && std::string_view(tag) != "und") language = hb_language_from_string(tag, -1);
  known.emplace_back(script, language);
  return language;
}

}  // namespace

void shape_piece(hb_font_t* font, hb_buffer_t* buffer, std::string_view text, size_t begin, size_t end,
                 TextDirection direction, int32_t script) {
  hb_buffer_clear_contents(buffer);
  if (text.size() > INT_MAX || begin > end || end > text.size()) return;
  // The whole text goes in, with the piece given as offset and length, so HarfBuzz sees the
  // neighbouring text as context but makes glyphs only for [begin, end).
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(begin),
                     static_cast<int>(end - begin));
  const auto code = static_cast<UScriptCode>(script);
  const char* name = uscript_getShortName(code);
  hb_buffer_set_script(buffer, name ? hb_script_from_string(name, -1) : HB_SCRIPT_COMMON);
  const hb_language_t language = language_of(code);
  if (language != HB_LANGUAGE_INVALID) hb_buffer_set_language(buffer, language);
  // Guessing fills only properties still unset; the direction is then set explicitly so it always
  // follows the run.
  hb_buffer_guess_segment_properties(buffer);
  hb_buffer_set_direction(buffer, direction == TextDirection::RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_shape(font, buffer, nullptr, 0);
}

}  // namespace kerno

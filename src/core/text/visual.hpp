#pragma once
// Text in the order it is drawn. A line that holds right-to-left text
// (Hebrew, Arabic, Persian, Urdu...) is laid out in runs of one direction,
// found by the Unicode bidirectional algorithm (ICU) and placed from the left
// in the order the eye sees them: digits and Latin words inside a
// right-to-left line keep their reading order. Each run, cut into pieces of
// one face, is shaped by HarfBuzz in its direction, which joins Arabic
// letters, forms ligatures, places marks, mirrors brackets in right-to-left
// runs and draws direction marks as nothing. Only what is drawn is ordered;
// names stay in reading order wherever they are stored, compared or searched.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct hb_font_t;
struct hb_buffer_t;

namespace kerno {

// Whether the bidirectional algorithm could change `text`: it holds a
// right-to-left letter or an explicit direction mark. A scan of the bytes that
// looks at the characters only from U+0580 on; most names stop there.
bool has_right_to_left(std::string_view text);

enum class TextDirection : uint8_t { LeftToRight, RightToLeft };

// The direction of a paragraph: that of its first letter with a strong
// direction; left to right when it has none (digits, punctuation).
TextDirection paragraph_direction(std::string_view text);

// Bytes [begin, end) of a line, laid out in one direction.
struct DirectionRun {
  size_t begin = 0;
  size_t end = 0;
  TextDirection direction = TextDirection::LeftToRight;

  bool operator==(const DirectionRun&) const = default;
};

// The runs of one line of a paragraph of direction `paragraph`, in the order
// they are drawn from the left. Every byte of the line is in exactly one run,
// and each run holds whole characters (an ill-formed byte counts as one). A
// left-to-right line with nothing in it that moves is one run; an empty line
// has none.
std::vector<DirectionRun> direction_runs(std::string_view line, TextDirection paragraph);

// Bytes [begin, end) of a run, drawn with one face.
struct FacePiece {
  size_t begin = 0;
  size_t end = 0;
  uint16_t face = 0;

  bool operator==(const FacePiece&) const = default;
};

// `run` cut where the face changes, in the order the pieces are drawn from
// the left (a right-to-left run from its end). `cluster_starts` are the
// line's grapheme cluster starts, 0 first and the line's size last
// (grapheme_breaks); `cluster_faces[i]` is the face of cluster i. Replaces
// the contents of `pieces`.
void face_pieces(const DirectionRun& run, std::span<const size_t> cluster_starts,
                 std::span<const uint16_t> cluster_faces, std::vector<FacePiece>& pieces);

// Bytes [begin, end) of one script: `script` is ICU's code (UScriptCode).
struct ScriptRun {
  size_t begin = 0;
  size_t end = 0;
  int32_t script = 0;

  bool operator==(const ScriptRun&) const = default;
};

// `text[begin, end)` in runs of one script, in the order of the text (ICU's
// script of each character). Marks, and characters that several scripts
// share (spaces, digits, punctuation, a danda), go with the run they are in,
// or with the next when they lead; a run of nothing else is Common. Every
// byte is in exactly one run, each of whole characters; none is empty.
std::vector<ScriptRun> script_runs(std::string_view text, size_t begin, size_t end);

// Shapes `text[begin, end)` with `font` into `buffer` (its contents
// replaced), laid out in `direction`, as text of `script` (a UScriptCode)
// in the language the process's locale gives for that script or, when it
// says nothing about it, the script's most likely one. The rest of the text
// is the context, so letters join across a change of face. The glyphs come out in the order they are drawn from the
// left, their clusters byte offsets in `text` (a mark's that of its letter,
// a ligature's that of its first letter). Direction marks come out as glyphs
// with neither ink nor advance.
void shape_piece(hb_font_t* font, hb_buffer_t* buffer, std::string_view text, size_t begin, size_t end,
                 TextDirection direction, int32_t script);

}  // namespace kerno

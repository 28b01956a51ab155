#pragma once
// Text laid out, then painted: every label of the interface is drawn so.
// Text that needs shaping (text/clusters.hpp) takes the current library's
// shaper; all other text the toolkit's fonts. Both give the same record, and
// both wrap by the same rule (text/layout.hpp's rows).

#include <array>
#include <climits>
#include <cstddef>
#include <string_view>

#include <imgui.h>

#include "typeset/faces.hpp"
#include "typeset/shaping.hpp"

namespace kerno {

// A text laid out in rows. It points into the text laid out, which must
// outlive it, and, shaped, into the shaper's lines, lent for this frame:
// lay out and paint in the same frame.
struct TextBlock {
  struct Row {
    const char* begin = nullptr;  // the row's text
    const char* end = nullptr;
    bool ellipsis = false;  // "…" follows the row
    float x = 0.0f;         // from the block's left edge (rows of right-to-left paragraphs end at its right)
    // The row shaped (its text, with its "…", in reading order); none when
    // the toolkit's font draws it as it is.
    FrameLine shaped;
  };
  // The first kOwn rows live in the block; a longer text's other rows are
  // lent for the toolkit frame it was laid out in, from storage kept from
  // frame to frame, so an unchanged text allocates nothing.
  class Rows {
   public:
    static constexpr size_t kOwn = 8;
    const Row& operator[](size_t index) const { return index < kOwn ? own_[index] : lent(index); }
    Row& operator[](size_t index) { return index < kOwn ? own_[index] : lent(index); }
    // Room for `count` rows, all empty.
    void make_room(size_t count);

   private:
    // The lent rows are the block's own for this frame, not part of its value.
    Row& lent(size_t index) const;

    std::array<Row, kOwn> own_{};
    Row* more_ = nullptr;  // rows from kOwn on
    const void* context_ = nullptr;
    int frame_ = -1;
  };
  ImFont* font = nullptr;
  FontFace face = FontFace::Regular;
  float size = 0.0f;
  ImU32 colour = 0;
  ImVec2 extent{};  // width and height of the whole block
  int row_count = 0;
  bool cut = false;  // not all of the text is shown: a row of it is, or ends in, "…"
  Rows rows;
};

// Row limits, by the place text is wrapped in. A place that names something
// keeps a few rows, so a long name never covers what lies beside it; a text
// to read in a place of its own (a dialog's body, update notes) takes as many
// as the display holds; a tooltip, over the page, a part of the display.
namespace row_limit {
inline constexpr int kLine = 1;              // a card's or a list row's name, a caption, a date line
inline constexpr int kCardLines = 2;         // the details card's title and its facts
inline constexpr int kPictureName = 2;       // the name drawn large in place of a picture (audio only)
inline constexpr int kTitle = 3;             // a heading that names something: a dialog, a category, a channel
inline constexpr int kCardText = 3;          // the text of a choice or count card, the details card's credits
inline constexpr int kNotice = 4;            // a notice, whatever it quotes
inline constexpr int kGuideDescription = 5;  // a guide entry's description in the channel panel
inline constexpr int kPlot = 7;              // a film's plot, fewer on a short window
inline constexpr int kScreen = INT_MAX;      // as many as the display holds
// A tooltip: at most this share of the display's height, so it covers little
// of the window it explains.
inline constexpr float kTooltipShare = 0.25f;
}  // namespace row_limit

// Rows of `size` the display holds with `reserved` points of it taken, in
// `share` of its height; row_limit::kScreen before the display has a size.
int rows_on_screen(float size, float reserved = 0.0f, float share = 1.0f);

// `text` wrapped at `max_width` (at least 10; not a number counts as 10), at
// most `max_rows` rows and never more than the display holds, the last one
// cut ending in "…" (text/layout.hpp's rows: also a text cut for drawing, and
// a cluster wider than a row, show "…"). Rows end where a line may break
// (between words, never inside an address), inside a word only when it alone
// is wider than a row; with one row allowed it breaks anywhere; every break
// falls between grapheme clusters.
TextBlock lay_out_text(std::string_view text, FontFace face, float size, float max_width, int max_rows);
// `text` as one row, never cut but for drawing, then ending in "…"
// (unshaped, its line breaks start new lines).
TextBlock lay_out_line(std::string_view text, FontFace face, float size);

// Each row is painted in its own place: its rows' box and kInkBeyondRow of its
// size around it (accents above a capital fit, a letter's hundred stacked marks
// are cut), and inside `place` (min x, min y, max x, max y) when given. The
// cut is made on the glyphs: no draw command of its own.
inline constexpr float kInkBeyondRow = 0.25f;
void paint_text_block(ImDrawList* painter, const TextBlock& block, ImVec2 top_left, ImU32 colour,
                      const ImVec4* place = nullptr);
// One row: its width with its "…", and the row painted with its left end at `at`.
float text_row_width(const TextBlock& block, int index);
void paint_text_row(ImDrawList* painter, const TextBlock& block, int index, ImVec2 at, ImU32 colour,
                    const ImVec4* place = nullptr);

}  // namespace kerno

#pragma once
// Text in the form it is drawn. The interface lays glyphs out one after the
// other, left to right, without a shaping engine, so right-to-left text
// (Hebrew, Arabic, Persian, Urdu) is turned into what the eye sees before it is
// drawn: the line in its visual order (the Unicode bidirectional algorithm),
// and Arabic letters in their joined forms from the Arabic Presentation Forms
// blocks, which the fonts draw as they are. Only what is drawn is converted;
// names stay in reading order wherever they are stored, compared or searched.
// Scripts whose letters combine into clusters (Indic conjuncts, Khmer,
// Myanmar) need a shaping engine and are drawn letter by letter.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kerno {

// Whether the bidirectional algorithm could change `text`: it holds a
// right-to-left letter or an explicit direction mark. A scan of the bytes that
// looks at the characters only from U+0580 on; most names stop there.
bool has_right_to_left(std::string_view text);

enum class TextDirection : uint8_t { LeftToRight, RightToLeft };

// The direction of a paragraph: that of its first letter with a strong
// direction; left to right when it has none (digits, punctuation).
TextDirection paragraph_direction(std::string_view text);

// `text` with its Arabic letters in their joined forms, still in reading
// order; a lam followed by an alef becomes their one ligature, so the text may
// get shorter. Every other character comes out as it went in: presentation
// forms already in the text, vowel marks (combining, drawn over their
// letter), NUL.
std::string join_arabic_letters(std::string_view text);

// One line of a paragraph of direction `paragraph`, in the order it is drawn
// from left to right: right-to-left runs reversed, digits and left-to-right
// words inside them kept in reading order, brackets mirrored in right-to-left
// runs, direction marks (the Arabic letter mark too) removed. A vowel mark ends up just before its letter
// in a reversed run: the Hebrew and Arabic faces draw a mark right of the pen,
// over the glyph that follows it.
// Letters are not joined: join the paragraph first, then lay it out in lines.
std::string visual_order(std::string_view line, TextDirection paragraph);

// A line on its own: letters joined, then in visual order in its own direction.
std::string visual_line(std::string_view text);

// The converted forms of the texts a window draws, kept by source text so a
// page that draws the same rows in every frame converts each once. Text
// without right-to-left characters is handed back as it is, with no copy.
// Views handed out stay valid until the next `new_frame` at least. One thread.
class VisualTextCache {
 public:
  // `text` drawn as one line on its own (its visual_line).
  std::string_view line(std::string_view text);
  // `text` with its Arabic letters joined, to lay it out in rows.
  std::string_view joined(std::string_view text);
  // A row of a joined paragraph of direction `paragraph` in visual order,
  // with "…" after its last letter when `ellipsis` (at its left end in a
  // right-to-left paragraph). Each row is ordered on its own at the
  // paragraph's level: rows break between words, where the paragraph's
  // context changes nothing.
  std::string_view row(std::string_view joined_row, TextDirection paragraph, bool ellipsis);

  // Call as a frame starts: beyond `kKeep` entries, those the last frame did
  // not use are dropped.
  void new_frame();
  size_t size() const { return entries_.size(); }

  static constexpr size_t kKeep = 2048;

 private:
  enum class Form : uint8_t { Line, Joined, RowLeftToRight, RowRightToLeft, RowLeftToRightCut, RowRightToLeftCut };
  struct Key {
    std::string text;
    Form form;
  };
  struct KeyView {
    std::string_view text;
    Form form;
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(const KeyView& key) const;
    size_t operator()(const Key& key) const { return (*this)(KeyView{key.text, key.form}); }
  };
  struct Equal {
    using is_transparent = void;
    static KeyView view(const Key& key) { return {key.text, key.form}; }
    static KeyView view(const KeyView& key) { return key; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return view(a).form == view(b).form && view(a).text == view(b).text;
    }
  };
  struct Entry {
    std::string text;
    uint64_t frame = 0;
  };

  std::string_view find_or_make(std::string_view text, Form form);

  // Nodes never move, so the views of their texts stay valid until erased.
  std::unordered_map<Key, Entry, Hash, Equal> entries_;
  uint64_t frame_ = 0;
};

}  // namespace kerno

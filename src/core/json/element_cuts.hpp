#pragma once
// The places where a long JSON array can be cut into runs of whole elements:
// the commas between its elements (outside strings, at the array's own
// level). A reader then parses one run at a time as a small array of its
// own, so the parser's index of the structure stays small however long the
// list is.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kerno {

class ElementCuts {
 public:
  // `data` holds a document whose value should be an array, with at least
  // 64 readable bytes after `size` (the JSON parser's padding gives them).
  // Only the text at or after the last place handed out is read later on.
  ElementCuts(const char* data, size_t size);

  // The first comma between two elements of the document's array at or
  // after `from`; none (nullptr) when the array ends before one, when the
  // document's value is not an array, or when `from` lies past the text.
  // Places are asked for in increasing order.
  const char* next(const char* from);

 private:
  void classify_block();

  const char* data_;
  const char* end_;
  const char* block_ = nullptr;  // the 64 bytes whose bits are below
  // Bits of the current block still to walk, by kind.
  uint64_t opens_ = 0;
  uint64_t closes_ = 0;
  uint64_t commas_ = 0;
  // What carries over from one block to the next.
  uint64_t in_string_ = 0;            // all ones while a string is open
  uint64_t odd_backslashes_ = 0;      // 1 when the block ended in an odd run of backslashes
  int64_t depth_ = 0;
  bool done_ = false;
};

// A bracket of a document's outer levels, or a comma between the elements
// of a container at the deepest of them. `depth` is the level of the
// container the bracket opens or closes, or that the comma lies in (1: the
// document's value); `commas_before` counts the commas at that deepest level
// before `at`, whether listed or not.
struct ShallowMark {
  const char* at = nullptr;
  uint64_t commas_before = 0;
  int depth = 0;
  char byte = 0;
};

// The brackets of the outer `levels` levels of `data`, and of the commas in
// containers at level `levels` the first one in each `comma_spacing` bytes or
// more, in text order. The text is read in `parts` pieces at the same time
// (`data` needs 64 readable bytes after `size`). Only a valid document gets
// meaningful marks: what they say of anything else is for the JSON parser
// to refuse.
std::vector<ShallowMark> find_shallow_marks(const char* data, size_t size, int levels, size_t comma_spacing,
                                            size_t parts);

// Whether find_shallow_marks may use its kernel for processors with AVX2
// (when this one has it); tests turn it off to check the other.
void allow_wide_scan_kernel(bool allowed);

}  // namespace kerno

#pragma once
// The commas between a long JSON array's elements, where it can be cut into
// runs that are parsed one at a time, keeping the parser's index small.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kerno {

class ElementCuts {
 public:
  // `data` needs 64 readable bytes after `size` (the parser's padding).
  ElementCuts(const char* data, size_t size);

  // Places are asked for in increasing order.
  const char* next(const char* from);

 private:
  void classify_block();

  const char* data_;
  const char* end_;
  const char* block_ = nullptr;  // the 64 bytes whose bits are below
  uint64_t opens_ = 0;
  uint64_t closes_ = 0;
  uint64_t commas_ = 0;
  uint64_t in_string_ = 0;            // all ones while a string is open
  uint64_t odd_backslashes_ = 0;      // 1 when the block ended in an odd run of backslashes
  int64_t depth_ = 0;
  bool done_ = false;
};

// `depth` is the level of the container the bracket opens or closes, or the
// comma lies in (1: the document's value); `commas_before` counts the commas at
// that level before `at`, listed or not.
struct ShallowMark {
  const char* at = nullptr;
  uint64_t commas_before = 0;
  int depth = 0;
  char byte = 0;
};

// The brackets of the outer `levels` levels and, in containers at level
// `levels`, a comma at least every `comma_spacing` bytes, read in `parts`
// pieces at once. Only a valid document gets meaningful marks: anything else
// is for the parser to refuse.
std::vector<ShallowMark> find_shallow_marks(const char* data, size_t size, int levels, size_t comma_spacing,
                                            size_t parts);

// Tests turn the AVX2 kernel off to check the other.
void allow_wide_scan_kernel(bool allowed);

}  // namespace kerno

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "json/element_cuts.hpp"

namespace kerno {
namespace {

// Every cut of `text` one by one, asking from `step` bytes past the last.
std::vector<size_t> cuts_of(const std::string& text, size_t step = 0) {
  const std::string padded = text + std::string(64, '"');  // padding that would open a string
  ElementCuts cuts(padded.data(), text.size());
  std::vector<size_t> found;
  const char* from = padded.data();
  while (const char* cut = cuts.next(from + step)) {
    found.push_back(static_cast<size_t>(cut - padded.data()));
    from = cut + 1;
  }
  return found;
}

// The same, a byte at a time: a quote that no backslash run of odd length
// escapes opens or closes a string, and brackets and commas count outside
// strings only.
std::vector<size_t> walked_cuts(const std::string& text) {
  std::vector<size_t> found;
  size_t first = text.find_first_not_of(" \t\n\r");
  if (first == std::string::npos || text[first] != '[') return found;
  bool in_string = false;
  bool escaped = false;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool was_escaped = escaped;
    escaped = c == '\\' && !was_escaped;
    if (c == '"' && !was_escaped) in_string = !in_string;
    if (in_string || c == '"') continue;
    if (c == '[' || c == '{') ++depth;
    if ((c == ']' || c == '}') && --depth <= 0) break;
    if (c == ',' && depth == 1) found.push_back(i);
  }
  return found;
}

TEST(ElementCuts, CommasBetweenTheArraysOwnElements) {
  struct Case {
    std::string text;
    std::vector<size_t> cuts;
  } cases[] = {
      {R"([1,2,3])", {2, 4}},
      {R"(  [ {"a":[1,2],"b":{"c":3}} , "x,y" ])", {28}},
      {R"(["a\",b", "c\\",1])", {8, 15}},
      {R"(["\\\",", 2])", {8}},
      {R"([[1,2],[3,4]],[5,6])", {6}},  // nothing after the array counts
      {R"({"a":1,"b":2})", {}},
      {R"("x,y")", {}},
      {"", {}},
      {"\xEF\xBB\xBF[1,2]", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cuts_of(c.text), c.cuts) << c.text;
    EXPECT_EQ(walked_cuts(c.text), c.cuts) << c.text;
  }
  // Asked from a later place, the first comma at or after it.
  EXPECT_EQ(cuts_of(R"([1,2,3,4,5])", 3), (std::vector<size_t>{4, 8}));
}

// Long texts of quotes, backslash runs, brackets and commas, cut across
// block boundaries: the fast reading agrees with the walk byte by byte.
TEST(ElementCuts, AgreesWithAWalkOverTheText) {
  std::mt19937 random(7);
  const std::string alphabet = "\"\\\\\\,,,[]{}  a";
  for (int round = 0; round < 3000; ++round) {
    std::string text = std::string(random() % 70, ' ') + "[";
    const size_t length = random() % 600;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    const std::vector<size_t> expected = walked_cuts(text);
    ASSERT_EQ(cuts_of(text), expected) << text;
    // Skipping ahead gives the cuts at or after each place asked.
    const size_t step = random() % 100;
    std::vector<size_t> skipping;
    size_t from = 0;
    for (size_t cut : expected) {
      if (cut >= from + step) {
        skipping.push_back(cut);
        from = cut + 1;
      }
    }
    ASSERT_EQ(cuts_of(text, step), skipping) << text << " step " << step;
  }
}

// find_shallow_marks' marks as a byte-at-a-time walk finds them: every bracket of the outer `levels` levels, and,
// with a spacing of one byte, every comma in containers at that level.
std::vector<ShallowMark> walked_marks(const std::string& text, const char* data, int levels) {
  std::vector<ShallowMark> marks;
  bool in_string = false;
  bool escaped = false;
  int64_t depth = 0;
  uint64_t commas = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool was_escaped = escaped;
    escaped = c == '\\' && !was_escaped;
    if (c == '"' && !was_escaped) in_string = !in_string;
    if (in_string || c == '"') continue;
    if (c == '[' || c == '{') {
      if (++depth <= levels) marks.push_back({data + i, commas, static_cast<int>(depth), c});
    } else if (c == ']' || c == '}') {
      if (depth <= levels) marks.push_back({data + i, commas, static_cast<int>(depth), c});
      --depth;
    } else if (c == ',' && depth == levels) {
      marks.push_back({data + i, commas++, levels, c});
    }
  }
  return marks;
}

std::string described(const std::vector<ShallowMark>& marks, const char* data) {
  std::string out;
  for (const ShallowMark& mark : marks) {
    out += std::to_string(mark.at - data) + mark.byte + std::to_string(mark.depth) + "/" +
           std::to_string(mark.commas_before) + " ";
  }
  return out;
}

// Texts of quotes, backslash runs, brackets and commas over many blocks, scanned in pieces of every size: each piece
// starts in a state worked out from those before it, with each kernel, and every piece count gives the walk's marks.
// With a wider spacing the commas listed are the walk's, one at least every `spacing` bytes where there are any.
TEST(ShallowMarks, AgreeWithAWalkInAnyNumberOfPiecesWithEachKernel) {
  struct Restore {
    ~Restore() { allow_wide_scan_kernel(true); }
  } restore;
  std::mt19937 random(61);
  const std::string alphabet = "\"\"\\\\\\,,,[[]]{{}}  ab";
  constexpr int kLevels = 3;
  constexpr size_t kSpacing = 40;
  for (int round = 0; round < 200; ++round) {
    std::string text = "[";
    const size_t length = random() % 3000;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    const std::string padded = text + std::string(64, '"');  // padding that would open a string
    const char* data = padded.data();
    const std::string walked = described(walked_marks(text, data, kLevels), data);
    for (bool wide : {true, false}) {
      allow_wide_scan_kernel(wide);
      for (size_t parts : {1, 2, 3, 5, 8, 64}) {
        const std::string how = std::string(wide ? "wide" : "narrow") + ", " + std::to_string(parts) + " parts: ";
        ASSERT_EQ(described(find_shallow_marks(data, text.size(), kLevels, 1, parts), data), walked) << how << text;
        // Spaced commas: brackets as before, commas a subset that leaves no gap wider than the spacing.
        std::vector<ShallowMark> all = walked_marks(text, data, kLevels);
        std::vector<ShallowMark> spaced = find_shallow_marks(data, text.size(), kLevels, kSpacing, parts);
        std::vector<ShallowMark> expected;
        const char* last_listed = nullptr;
        for (const ShallowMark& mark : all) {
          if (mark.byte != ',') {
            expected.push_back(mark);
            continue;
          }
          const auto listed = std::find_if(spaced.begin(), spaced.end(), [&](const ShallowMark& m) {
            return m.at == mark.at;
          });
          if (listed != spaced.end()) {
            expected.push_back(mark);
            last_listed = mark.at;
          } else {
            ASSERT_TRUE(last_listed && mark.at - last_listed < static_cast<ptrdiff_t>(kSpacing))
                << how << "a gap before " << mark.at - data << " in " << text;
          }
        }
        ASSERT_EQ(described(spaced, data), described(expected, data)) << how << text;
      }
    }
  }
}

}  // namespace
}  // namespace kerno

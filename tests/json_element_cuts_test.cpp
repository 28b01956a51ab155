#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kerno

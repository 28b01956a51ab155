#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "text/initials.hpp"

namespace kerno {
namespace {

TEST(PosterInitials, FirstLettersOfTheFirstTwoWordsInUpperCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"sky news hd", "SN"},     {"24/7 Movies", "27"},  {"The World Dance", "TW"},
      {"ñandú tv", "ÑT"},        {"", "•"},              {"--- !!! ---", "•"},
      {"straße", "S"},           {"ßeta ray", "SSR"},    {"Первый канал", "ПК"},
      {"東京 テレビ", "東テ"},   {"  a", "A"},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(poster_initials(name), want) << name;
}

// A letter keeps its marks and vowel signs, which never start a word of their own.
TEST(PosterInitials, InitialsAreWholeGraphemeClusters) {
  const std::pair<const char*, const char*> cases[] = {
      {"हिन्दी समाचार", "हिस"},           // the i-sign goes with its consonant
      {"செய்திகள் கலைஞர்", "செக"},         // the Tamil vowel sign before the consonant too
      {"e\u0301cole nouvelle", "E\u0301N"},  // a combining accent stays on its letter
      {"🇩🇪 Deutschland", "D"},            // a flag is no word
      {"ข่าว สาม", "ข่ส"},
  };
  // Initials are kept for such names: asked again, and after more names than
  // are kept, they are still right.
  for (int round = 0; round < 2; ++round) {
    for (const auto& [name, want] : cases) EXPECT_EQ(poster_initials(name), want) << name;
  }
  for (int i = 1; i <= 5'000; ++i) {
    const std::string number = std::to_string(i);
    ASSERT_EQ(poster_initials("हिन्दी " + number), "हि" + number.substr(0, 1)) << i;
  }
  for (const auto& [name, want] : cases) EXPECT_EQ(poster_initials(name), want) << name;
}

}  // namespace
}  // namespace kerno

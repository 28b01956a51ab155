#include "text/initials.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "text/clusters.hpp"

namespace kerno {

namespace {

void append_upper(std::string& out, UChar32 c) {
  UChar source[2];
  int32_t length = 0;
  UBool error = false;
  U16_APPEND(source, length, 2, c, error);
  UChar upper[8];
  UErrorCode status = U_ZERO_ERROR;
  int32_t upper_length = u_strToUpper(upper, 8, source, length, "", &status);
  if (U_FAILURE(status) || error) {
    upper_length = length;
    std::copy(source, source + length, upper);
  }
  char bytes[32];
  int32_t written = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(bytes, sizeof bytes, &written, upper, upper_length, &status);
  if (U_SUCCESS(status)) out.append(bytes, static_cast<size_t>(written));
}

// By grapheme cluster (`clusters` empty: each character is one), so an initial keeps its marks and vowel signs, and
// a vowel sign never starts a word of its own.
std::string initials_by_cluster(std::string_view name, const std::vector<size_t>& clusters) {
  std::string initials;
  int words = 0;
  bool in_word = false;
  const auto length = static_cast<int32_t>(name.size());
  size_t cluster = 0;
  for (int32_t start = 0; start < length && words < 2;) {
    const int32_t limit = clusters.empty() ? length : static_cast<int32_t>(clusters[cluster + 1]);
    int32_t at = start;
    UChar32 c = 0;
    U8_NEXT(name.data(), at, limit, c);
    const int32_t end = clusters.empty() ? at : limit;
    start = end;
    ++cluster;
    const bool alnum = c >= 0 && u_isalnum(c);
    if (alnum && !in_word) {
      append_upper(initials, c);
      initials.append(name.substr(static_cast<size_t>(at), static_cast<size_t>(end - at)));
      ++words;
    }
    in_word = alnum;
  }
  return initials.empty() ? std::string("\xE2\x80\xA2") : initials;
}

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Names whose initials are kept, per thread, before the table starts again.
constexpr size_t kKeptInitials = 4096;
constexpr size_t kInitialsBytes = 1024;

}  // namespace

std::string poster_initials(std::string_view name) {
  // Two words are read at most: a name of any length costs what its start does.
  name = drawable_text(name, kInitialsBytes);
  if (each_character_a_cluster(name)) return initials_by_cluster(name, {});
  // Placeholders are drawn every frame, and a break iterator over a name costs more than drawing it.
  thread_local std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> kept;
  if (auto found = kept.find(name); found != kept.end()) return found->second;
  if (kept.size() >= kKeptInitials) kept.clear();
  std::string initials = initials_by_cluster(name, grapheme_breaks(name));
  kept.emplace(name, initials);
  return initials;
}

}  // namespace kerno

/*
 * Validates UTF-8 with simdjson and, only for invalid input, rebuilds the text with each maximal
 * ill-formed part replaced by U+FFFD; valid input comes back as it came.
 */
#include <simdjson.h>

#include <cstdint>

#include "text/utf8.hpp"

namespace kerno {

bool is_valid_utf8(std::string_view bytes) { return simdjson::validate_utf8(bytes.data(), bytes.size()); }

std::string decode_utf8_lossy(std::string bytes) {
  if (simdjson::validate_utf8(bytes.data(), bytes.size())) return bytes;

  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  std::string out;
  out.reserve(n + n / 8);
  size_t i = 0;
  while (i < n) {
    uint8_t lead = b[i];
    if (lead < 0x80) {
      // Runs of ASCII are copied in one append.
      size_t run = i + 1;
      while (run < n && b[run] < 0x80) ++run;
      out.append(bytes, i, run - i);
      i = run;
      continue;
    }
    // Well-formed sequences by their first byte; anything else is replaced
    // one maximal ill-formed part at a time.
    int need = 0;
    uint8_t lower = 0x80;
    uint8_t upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2;
      // Narrowed second-byte ranges reject overlong forms (E0, F0), surrogates (ED) and code
      // points past U+10FFFF (F4); later continuations reset to 80–BF.
      if (lead == 0xE0) lower = 0xA0;
      if (lead == 0xED) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3;
      if (lead == 0xF0) lower = 0x90;
      if (lead == 0xF4) upper = 0x8F;
    }
    size_t next = i + 1;
    int seen = 0;
    while (seen < need && next < n && b[next] >= lower && b[next] <= upper) {
      lower = 0x80;
      upper = 0xBF;
      ++next;
      ++seen;
    }
    if (need > 0 && seen == need) {
      out.append(bytes, i, next - i);
    } else {
      // For example, in E2 82 41 the bytes E2 82 become one U+FFFD, then 41 is copied; a lead such
      // as C0 or F5 needs none and becomes one alone.
      out.append(kReplacement);
    }
    i = next;
  }
  return out;
}

}  // namespace kerno

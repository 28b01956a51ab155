/*
 * Decodes strict base64 four characters at a time into three bytes, with the final group shortened
 * by one or two bytes when it ends in "=" padding.
 */
#include "text/base64.hpp"

#include <cstdint>

namespace kerno {

namespace {

// The six-bit value of a standard-alphabet character, or -1 for anything else, including "=" and
// white space.
int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t at = 0; at < text.size(); at += 4) {
    bool last = at + 4 == text.size();
    int padding = 0;
    // Padding is looked for only in the final group; an "=" anywhere else reaches base64_value and
    // fails.
    if (last && text[at + 3] == '=') padding = text[at + 2] == '=' ? 2 : 1;
    uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[at + size_t(k)];
      int value;
      if (k >= 4 - padding) {
        value = 0;  // padding
      } else {
        value = base64_value(c);
        if (value < 0) return std::nullopt;
      }
      bits = (bits << 6) | uint32_t(value);
    }
    out.push_back(static_cast<char>((bits >> 16) & 0xFF));
    if (padding < 2) out.push_back(static_cast<char>((bits >> 8) & 0xFF));
    if (padding < 1) out.push_back(static_cast<char>(bits & 0xFF));
    // Bits below the kept bytes must be zero: in "TQ==" the Q's value 16 lands at bit 16, so the
    // check passes, while "TR==" sets bit 12 and fails.
    if (padding == 2 && (bits & 0xFFFF) != 0) return std::nullopt;
    if (padding == 1 && (bits & 0xFF) != 0) return std::nullopt;
  }
  return out;
}

}  // namespace kerno

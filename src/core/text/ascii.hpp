#pragma once
// ASCII-only comparisons, trimming and numbers, for protocol words (header
// values, fixed status words, keys) where Unicode rules must not apply.

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace kerno {

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

inline bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && equals_ignoring_ascii_case(text.substr(0, start.size()), start);
}

inline bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && equals_ignoring_ascii_case(text.substr(text.size() - end.size()), end);
}

inline bool contains_ignoring_ascii_case(std::string_view text, std::string_view part) {
  for (size_t at = 0; at + part.size() <= text.size(); ++at) {
    if (equals_ignoring_ascii_case(text.substr(at, part.size()), part)) return true;
  }
  return false;
}

inline std::string ascii_lowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = ascii_lower(c);
  return lower;
}

inline bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Whether the text is one or more of 0-9 and nothing else.
inline bool is_ascii_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!is_ascii_digit(c)) return false;
  }
  return true;
}

// An unsigned decimal number: one or more of 0-9, after at most one '+', and
// nothing else (no white space, no minus); none when it is more than `most`.
inline std::optional<uint64_t> parse_unsigned_decimal(std::string_view text,
                                                      uint64_t most = std::numeric_limits<uint64_t>::max()) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // from_chars reads no sign for an unsigned type, so "++1" and "+-1" fail here too.
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > most) return std::nullopt;
  return value;
}

inline bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline std::string_view trim_ascii(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace kerno

#pragma once
// The lenient readers every answer of an Xtream Codes server is read with.
// Providers type their JSON loosely (numbers as text, text as numbers,
// objects where lists belong), so the readers accept each form and never
// fail: what cannot be read gives an empty text or no value, and the caller
// skips the entry that needed it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/dynamic.hpp"

namespace kerno {

// An array's elements in order, an object's member values in key order,
// nothing for anything else.
std::vector<Json> json_entries(const Json& value);

// A text member trimmed, a number member as its decimal text; "" otherwise.
std::string json_string_field(const Json& value, std::string_view key);
// An integer, a float (truncated, saturated, NaN as 0) or a text holding a
// decimal number; nothing otherwise.
std::optional<int64_t> json_int_field(const Json& value, std::string_view key);
// The members an entry's year is read from: the first that starts with four
// digits gives them.
inline constexpr std::string_view kYearKeys[] = {"year", "releaseDate", "release_date", "releasedate"};
// True when the text starts with four ASCII digits.
bool starts_with_year(std::string_view text);

// The derived readings of an integer member: channel, season and episode
// numbers keep the low 32 bits; stream and series ids are taken as unsigned.
inline uint32_t low_u32(int64_t value) { return static_cast<uint32_t>(static_cast<uint64_t>(value)); }
inline uint64_t as_id(int64_t value) { return static_cast<uint64_t>(value); }

// A member's value as the readings see it: a string, one of the three number
// forms, or anything else (which reads as "" and as no number).
struct LenientValue {
  enum class Type : uint8_t { Other, String, Int, UInt, Float };
  Type type = Type::Other;
  std::string_view text;  // String: the unescaped text
  int64_t int_value = 0;
  uint64_t uint_value = 0;
  double float_value = 0;
};
LenientValue lenient_value(simdjson::dom::element member);

// The same readings on a member value itself (for code that walks an object
// once instead of looking up each key).
std::string lenient_text(const LenientValue& member);
// The same text as a view, for readers that build many items: into the
// member's own text, or into `digits` for a number (valid until `digits`
// changes).
std::string_view lenient_text_view(const LenientValue& member, std::string& digits);
std::optional<int64_t> lenient_int(const LenientValue& member);
inline std::string lenient_text(simdjson::dom::element member) { return lenient_text(lenient_value(member)); }
inline std::optional<int64_t> lenient_int(simdjson::dom::element member) { return lenient_int(lenient_value(member)); }

}  // namespace kerno

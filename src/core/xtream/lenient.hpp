#pragma once
// Providers type their JSON loosely (numbers as text, text as numbers,
// objects where lists belong): these readers accept each form and never fail.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/dynamic.hpp"

namespace kerno {

// An array's elements, an object's member values in key order.
std::vector<Json> json_entries(const Json& value);

std::string json_string_field(const Json& value, std::string_view key);
// A float is truncated and saturated (NaN as 0).
std::optional<int64_t> json_int_field(const Json& value, std::string_view key);
inline constexpr std::string_view kYearKeys[] = {"year", "releaseDate", "release_date", "releasedate"};
bool starts_with_year(std::string_view text);

// Channel, season and episode numbers keep the low 32 bits.
inline uint32_t low_u32(int64_t value) { return static_cast<uint32_t>(static_cast<uint64_t>(value)); }
inline uint64_t as_id(int64_t value) { return static_cast<uint64_t>(value); }

struct LenientValue {
  enum class Type : uint8_t { Other, String, Int, UInt, Float };
  Type type = Type::Other;
  std::string_view text;  // String: the unescaped text
  int64_t int_value = 0;
  uint64_t uint_value = 0;
  double float_value = 0;
};
LenientValue lenient_value(simdjson::dom::element member);

std::string lenient_text(const LenientValue& member);
// A view into the member's own text, or into `digits` for a number.
std::string_view lenient_text_view(const LenientValue& member, std::string& digits);
std::optional<int64_t> lenient_int(const LenientValue& member);
inline std::string lenient_text(simdjson::dom::element member) { return lenient_text(lenient_value(member)); }
inline std::optional<int64_t> lenient_int(simdjson::dom::element member) { return lenient_int(lenient_value(member)); }

}  // namespace kerno

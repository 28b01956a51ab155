/*
 * Typed readers over parsed simdjson values that throw JsonReadError through json_fail on any
 * mismatch, plus the 64-bit range test used by the big-integer rewrite in Json::parse.
 */
#include "json/reader.hpp"

namespace kerno {

using simdjson::dom::element_type;

void json_fail(const std::string& what) { throw JsonReadError(what); }

bool integer_beyond_64_bits(std::string_view digits, bool negative) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  // The largest magnitudes a uint64 or, when negative, an int64 can hold.
  const std::string_view bound = negative ? "9223372036854775808" : "18446744073709551615";
  // Equal-length digit strings compare as numbers; 18446744073709551616 has 20 digits and is
  // greater, so it is beyond.
  if (digits.size() != bound.size()) return digits.size() > bound.size();
  return digits > bound;
}

std::string_view read_text_view(JsonValue value) {
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS) json_fail("expected a string");
  return text;
}

std::string read_text(JsonValue value) { return std::string(read_text_view(value)); }

uint64_t read_u64(JsonValue value) {
  switch (value.type()) {
    case element_type::UINT64: return value.get_uint64().value_unsafe();
    // simdjson stores in-range integers as INT64, so non-negative ones are accepted here.
    case element_type::INT64: {
      int64_t number = value.get_int64().value_unsafe();
      if (number < 0) json_fail("negative number for an unsigned field");
      return static_cast<uint64_t>(number);
    }
    // json_fail throws, so nothing is returned on this path.
    default: json_fail("expected a whole number");
  }
}

uint32_t read_u32(JsonValue value) {
  uint64_t number = read_u64(value);
  if (number > UINT32_MAX) json_fail("number too large");
  return static_cast<uint32_t>(number);
}

int64_t read_i64(JsonValue value) {
  // Rejects UINT64 elements, the values above the int64 maximum.
  if (value.type() != element_type::INT64) json_fail("expected a signed whole number");
  return value.get_int64().value_unsafe();
}

double read_number(JsonValue value) {
  switch (value.type()) {
    case element_type::INT64: return static_cast<double>(value.get_int64().value_unsafe());
    case element_type::UINT64: return static_cast<double>(value.get_uint64().value_unsafe());
    case element_type::DOUBLE: return value.get_double().value_unsafe();
    default: json_fail("expected a number");
  }
}

bool read_bool(JsonValue value) {
  bool flag = false;
  if (value.get_bool().get(flag) != simdjson::SUCCESS) json_fail("expected true or false");
  return flag;
}

simdjson::dom::array read_array(JsonValue value) {
  simdjson::dom::array array;
  if (value.get_array().get(array) != simdjson::SUCCESS) json_fail("expected an array");
  return array;
}

}  // namespace kerno

/*
 * Reads loosely typed provider JSON into text and integers without failing. lenient_value captures
 * a simdjson element as a tagged LenientValue, and lenient_text and lenient_int convert each of
 * its forms. json_string_field and json_int_field do the same for a member found by last_member,
 * so a repeated key yields its last value. Numbers written as text go through a short digits path
 * or parse_decimal, and doubles reach int64 through saturate.
 */
#include "xtream/lenient.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "json/writer.hpp"
#include "text/ascii.hpp"
#include "text/text.hpp"

namespace kerno {

namespace {

// Values outside int64 clamp to its ends instead of overflowing the cast, e.g. 1e19 gives
// INT64_MAX and -1e19 INT64_MIN, while 42.9 gives 42 and -3.7 gives -3.
int64_t saturate(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);  // truncates toward zero
}

std::optional<double> parse_decimal(std::string_view text) {
  bool negative = false;
  // The sign is taken here because from_chars does not accept a leading '+'; a second sign, as in
  // "+-5", is refused just below.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  if (equals_ignoring_ascii_case(text, "inf") || equals_ignoring_ascii_case(text, "infinity")) {
    return negative ? -HUGE_VAL : HUGE_VAL;
  }
  if (equals_ignoring_ascii_case(text, "nan")) return std::nan("");
  // Only digits, '.', exponent letters and signs pass, so stray letters are refused before
  // from_chars sees them.
  for (char c : text) {
    bool allowed = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
    if (!allowed) return std::nullopt;
  }
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // Characters from_chars did not take, as in "1.2.3", make the whole text unreadable.
  if (end != text.data() + text.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // Too large gives infinity, too small zero (from_chars leaves the value).
    std::string copy(text);
    // E.g. "1e400" is out of range, strtod gives HUGE_VAL, and saturate later turns that into
    // INT64_MAX.
    value = std::strtod(copy.c_str(), nullptr);
  } else if (error != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::optional<simdjson::dom::element> last_member(const Json& value, std::string_view key) {
  simdjson::dom::element element;
  // Nothing when the value is not an object or its raw element cannot be had.
  if (!value.is_object() || !value.raw(element)) return std::nullopt;
  std::optional<simdjson::dom::element> found;
  simdjson::dom::object object = element.get_object().value_unsafe();
  for (auto member : object) {
    // The loop does not stop at a match, so among duplicate keys the last one wins.
    if (member.key == key) found = member.value;
  }
  return found;
}

}  // namespace

std::vector<Json> json_entries(const Json& value) {
  if (value.is_array()) return value.elements();
  std::vector<Json> out;
  if (!value.is_object()) return out;
  auto members = value.members();
  out.reserve(members.size());
  for (auto& member : members) out.push_back(std::move(member.second));
  return out;
}

LenientValue lenient_value(simdjson::dom::element member) {
  LenientValue value;
  // Booleans, null, arrays and objects fall to the default and stay Type::Other, which gives empty
  // text and no integer.
  switch (member.type()) {
    case simdjson::dom::element_type::STRING:
      value.type = LenientValue::Type::String;
      value.text = member.get_string().value_unsafe();
      break;
    case simdjson::dom::element_type::INT64:
      value.type = LenientValue::Type::Int;
      value.int_value = member.get_int64().value_unsafe();
      break;
    case simdjson::dom::element_type::UINT64:
      value.type = LenientValue::Type::UInt;
      value.uint_value = member.get_uint64().value_unsafe();
      break;
    case simdjson::dom::element_type::DOUBLE:
      value.type = LenientValue::Type::Float;
      value.float_value = member.get_double().value_unsafe();
      break;
    default: break;
  }
  return value;
}

std::string_view lenient_text_view(const LenientValue& member, std::string& digits) {
  switch (member.type) {
    case LenientValue::Type::String: return trim_unicode(member.text);
    case LenientValue::Type::Int:
    case LenientValue::Type::UInt: {
      // 24 characters hold any int64 or uint64 in decimal: at most 20 digits plus a sign.
      char buffer[24];
      auto end = member.type == LenientValue::Type::Int
                     ? std::to_chars(buffer, buffer + sizeof buffer, member.int_value).ptr
                     : std::to_chars(buffer, buffer + sizeof buffer, member.uint_value).ptr;
      digits.assign(buffer, end);
      // The view points into digits, so it stays valid only while that string lives and is not
      // reused.
      return digits;
    }
    case LenientValue::Type::Float: {
      digits.clear();
      JsonWriter writer(digits, JsonStyle::Compact);
      writer.f64(member.float_value);
      return digits;
    }
    case LenientValue::Type::Other: break;
  }
  return {};
}

std::string lenient_text(const LenientValue& member) {
  std::string digits;
  return std::string(lenient_text_view(member, digits));
}

std::optional<int64_t> lenient_int(const LenientValue& member) {
  switch (member.type) {
    case LenientValue::Type::Int: return member.int_value;
    case LenientValue::Type::UInt:
      // An unsigned value above INT64_MAX clamps to it.
      return member.uint_value > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                               : int64_t(member.uint_value);
    case LenientValue::Type::Float: return saturate(member.float_value);
    case LenientValue::Type::String: {
      auto text = trim_unicode(member.text);
      // Up to 18 digits always fit int64 and are read exactly; longer runs, signs and decimals go
      // through parse_decimal and saturate, e.g. " 42.9 " gives 42.
      if (text.size() <= 18 && is_ascii_digits(text)) return static_cast<int64_t>(*parse_unsigned_decimal(text));
      if (auto number = parse_decimal(text)) return saturate(*number);
      return std::nullopt;
    }
    case LenientValue::Type::Other: break;
  }
  return std::nullopt;
}

std::string json_string_field(const Json& value, std::string_view key) {
  auto member = last_member(value, key);
  return member ? lenient_text(*member) : std::string();
}

std::optional<int64_t> json_int_field(const Json& value, std::string_view key) {
  auto member = last_member(value, key);
  return member ? lenient_int(*member) : std::nullopt;
}

bool starts_with_year(std::string_view text) {
  // Only the first four characters are checked, e.g. "1234abc" passes and "12" or "Year 1234" do
  // not.
  return text.size() >= 4 && is_ascii_digits(text.substr(0, 4));
}

}  // namespace kerno

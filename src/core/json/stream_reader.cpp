/*
 * Reads a JSON text forward once through simdjson On-Demand, and every failure becomes a
 * JsonReadError through json_fail. The constructor starts the document. Callers then take root(),
 * or use scalar_root and skip_scalar_root for a bare scalar, read or skip values in text order,
 * and finish with expect_end. Strings without escapes come back as views into the input; escaped
 * ones are unescaped into owned chunks that stay alive until forget_strings. A big integer either
 * fails or becomes a float, as the BigIntegers choice given at construction says.
 */
#include "json/stream_reader.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/ascii.hpp"

namespace kerno {

namespace {

// The outermost array or object counts as level 1.
constexpr int kMaxDepth = 127;
// Each chunk for unescaped strings holds 64 KiB (65536 bytes), unless one string needs more.
constexpr size_t kChunk = size_t{64} << 10;

[[noreturn]] void fail_with(simdjson::error_code error) { json_fail(simdjson::error_message(error)); }

// Trailing white space is dropped first, so a token followed by spaces or line feeds still counts.
// A leading '-' is removed and passed on as the sign.
bool is_big_integer(std::string_view token) {
  while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r')) {
    token.remove_suffix(1);
  }
  bool negative = !token.empty() && token.front() == '-';
  if (negative) token.remove_prefix(1);
  return is_ascii_digits(token) && integer_beyond_64_bits(token, negative);
}

// The caller knows one lies before the padding ends.
const char* find_quote_or_backslash(const char* at) {
#if defined(__SSE2__)
  // Sixteen bytes are compared at once against both characters. The mask has one bit per matching
  // byte, and the lowest set bit is the first match: a mask of 0b100000 gives at + 5.
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  while (true) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)));
    if (found != 0) return at + __builtin_ctz(static_cast<unsigned>(found));
    at += 16;
  }
#else
  while (*at != '"' && *at != '\\') ++at;
  return at;
#endif
}

}  // namespace

// own_parser_ is used only when no parser is given.
JsonStream::JsonStream(const char* data, size_t size, size_t capacity, BigIntegers big_integers,
                       ondemand::parser* parser)
    : parser_(parser ? *parser : own_parser_),
      data_(data),
      size_(size),
      big_integers_(big_integers) {
  // A UTF-8 byte-order mark at the start fails the document instead of being skipped.
  if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) fail_with(simdjson::TAPE_ERROR);
  ondemand::document document;
  if (auto error = parser_.iterate(simdjson::padded_string_view(data, size, capacity)).get(document)) {
    fail_with(error);
  }
  document_ = Document(std::move(document));
}

ondemand::value JsonStream::root() {
  ondemand::value value;
  if (auto error = document_.get_value().get(value)) {
    // On-Demand cannot hand out a bare scalar as a value. That case gets the record reader's
    // message, so callers check scalar_root first.
    if (error == simdjson::SCALAR_DOCUMENT_AS_VALUE) json_fail("expected an object or an array");
    fail_with(error);
  }
  return value;
}

bool JsonStream::scalar_root() {
  bool scalar = false;
  if (auto error = document_.is_scalar().get(scalar)) fail_with(error);
  return scalar;
}

void JsonStream::skip_scalar_root() {
  ondemand::json_type type;
  if (auto error = document_.type().get(type)) fail_with(error);
  switch (type) {
    case ondemand::json_type::number: {
      ondemand::number number;
      if (auto error = document_.get_number().get(number)) {
        // A big integer read as a float: the reader has not moved past it,
        // so the token itself must run to the end of the text.
        std::string_view token = document_.raw_json_token().value_unsafe();
        // NUMBER_ERROR is tolerated only in AsFloats mode and only for a big integer. Returning
        // here skips expect_end, because the end check on the token already proves nothing follows
        // it.
        if (error != simdjson::NUMBER_ERROR || big_integers_ != BigIntegers::AsFloats || !is_big_integer(token) ||
            token.data() + token.size() != data_ + size_) {
          fail_with(error);
        }
        return;
      }
      break;
    }
    case ondemand::json_type::string: {
      ondemand::raw_json_string raw;
      if (auto error = document_.get_raw_json_string().get(raw)) fail_with(error);
      // The string is unescaped only to check its escapes; the view is thrown away.
      raw_string(raw.raw(), false);
      break;
    }
    case ondemand::json_type::boolean: {
      bool flag = false;
      if (auto error = document_.get_bool().get(flag)) fail_with(error);
      break;
    }
    case ondemand::json_type::null: {
      bool null = false;
      if (auto error = document_.is_null().get(null)) fail_with(error);
      // The type said null but the atom is not exactly null.
      if (!null) fail_with(simdjson::N_ATOM_ERROR);
      break;
    }
    default: fail_with(simdjson::TAPE_ERROR);
  }
  expect_end();
}

void JsonStream::expect_end() {
  // Anything left after the root value fails the document.
  if (!document_.at_end()) fail_with(simdjson::TAPE_ERROR);
}

const char* JsonStream::start_of(ondemand::value& value) {
  return value.raw_json_token().data();
}

std::string_view JsonStream::raw_string(const char* start, bool is_key) {
  // Stage one has checked that every string is closed, so the scans stop
  // inside the input.
  const char* at = find_quote_or_backslash(start);
  // Fast path: the first stop is the closing quote, so the string has no escapes and its view
  // points into the input with no copy.
  if (*at == '"') return {start, static_cast<size_t>(at - start)};
  const char* end = data_ + size_;
  while (*at != '"') {
    // A backslash skips the byte it escapes, so an escaped quote does not end the string.
    at = find_quote_or_backslash(*at == '\\' ? at + 2 : at);
    if (at >= end) fail_with(simdjson::UNCLOSED_STRING);
  }
  // The space reserved is the raw length plus SIMDJSON_PADDING. When the last chunk has less room,
  // a new one of max(65536, needed) bytes is added and used from its start.
  size_t needed = static_cast<size_t>(at - start) + simdjson::SIMDJSON_PADDING;
  if (chunks_.empty() || chunk_capacity_ - chunk_used_ < needed) {
    chunk_capacity_ = std::max(kChunk, needed);
    chunks_.push_back(std::make_unique<uint8_t[]>(chunk_capacity_));
    chunk_used_ = 0;
  }
  uint8_t* destination = chunks_.back().get() + chunk_used_;
  std::string_view text;
  auto raw = ondemand::raw_json_string(reinterpret_cast<const uint8_t*>(start));
  // For a key, every unescape error is reported as STRING_ERROR.
  if (auto error = parser_.unescape(raw, destination).get(text)) {
    fail_with(is_key ? simdjson::STRING_ERROR : error);
  }
  // unescape has moved destination past the text it wrote, so the used count is taken from it.
  chunk_used_ = static_cast<size_t>(destination - chunks_.back().get());
  return text;
}

std::string_view JsonStream::text(ondemand::value& value) {
  ondemand::raw_json_string raw;
  if (value.get_raw_json_string().get(raw)) json_fail("expected a string");
  return raw_string(raw.raw(), false);
}

std::string_view JsonStream::key(ondemand::field& field) { return raw_string(field.key().raw(), true); }

void JsonStream::forget_strings() {
  // Only the last chunk is kept, and it is reused from its start. Every view returned earlier
  // becomes invalid.
  if (chunks_.size() > 1) chunks_.erase(chunks_.begin(), chunks_.end() - 1);
  chunk_used_ = 0;
}

// Skipped values are still fully checked: keys and strings are unescaped and numbers are parsed. A
// bad value in an unknown field therefore fails the document. Containers deeper than kMaxDepth
// fail: with the outermost at depth 1, an array at depth 128 is refused.
void JsonStream::skip(ondemand::value value, int depth) {
  ondemand::json_type type;
  if (auto error = value.type().get(type)) fail_with(error);
  switch (type) {
    case ondemand::json_type::array: {
      if (depth > kMaxDepth) fail_with(simdjson::DEPTH_ERROR);
      ondemand::array array;
      if (auto error = value.get_array().get(array)) fail_with(error);
      for (auto result : array) {
        ondemand::value element;
        if (auto error = std::move(result).get(element)) fail_with(error);
        skip(element, depth + 1);
      }
      return;
    }
    case ondemand::json_type::object: {
      if (depth > kMaxDepth) fail_with(simdjson::DEPTH_ERROR);
      ondemand::object object;
      if (auto error = value.get_object().get(object)) fail_with(error);
      for (auto result : object) {
        ondemand::field member;
        if (auto error = std::move(result).get(member)) fail_with(error);
        key(member);
        skip(member.value(), depth + 1);
      }
      return;
    }
    // Goes through number(), so a big integer passes here in AsFloats mode.
    case ondemand::json_type::number: number(value); return;
    case ondemand::json_type::string: text(value); return;
    case ondemand::json_type::boolean: {
      bool flag = false;
      if (auto error = value.get_bool().get(flag)) fail_with(error);
      return;
    }
    case ondemand::json_type::null:
      if (!is_null(value)) fail_with(simdjson::N_ATOM_ERROR);
      return;
  }
}

bool JsonStream::is_null(ondemand::value& value) {
  bool null = false;
  if (auto error = value.is_null().get(null)) fail_with(error);
  return null;
}

JsonNumber JsonStream::number(ondemand::value& value) {
  ondemand::number parsed;
  JsonNumber number;
  if (auto error = value.get_number().get(parsed)) {
    std::string_view token = value.raw_json_token();
    if (error != simdjson::NUMBER_ERROR || big_integers_ != BigIntegers::AsFloats || !is_big_integer(token)) {
      fail_with(error);
    }
    number.type = JsonNumber::Type::Float;
    // The copy into a std::string gives strtod the terminating zero the token lacks; strtod stops
    // at any trailing white space.
    number.float_value = std::strtod(std::string(token).c_str(), nullptr);
    return number;
  }
  switch (parsed.get_number_type()) {
    case ondemand::number_type::signed_integer:
      number.type = JsonNumber::Type::Signed;
      number.signed_value = parsed.get_int64();
      break;
    case ondemand::number_type::unsigned_integer:
      number.type = JsonNumber::Type::Unsigned;
      number.unsigned_value = parsed.get_uint64();
      break;
    case ondemand::number_type::floating_point_number:
      number.type = JsonNumber::Type::Float;
      number.float_value = parsed.get_double();
      break;
  }
  return number;
}

uint64_t JsonStream::read_u64(ondemand::value& value) {
  ondemand::json_type type;
  // The type is checked first, so a string such as "5" gets this message instead of a simdjson
  // one.
  if (value.type().get(type) || type != ondemand::json_type::number) json_fail("expected a whole number");
  ondemand::number number;
  if (auto error = value.get_number().get(number)) {
    if (error == simdjson::INCORRECT_TYPE) json_fail("expected a whole number");
    fail_with(error);
  }
  switch (number.get_number_type()) {
    // Whole numbers that fit int64 arrive here as signed, so only a negative one is refused.
    case ondemand::number_type::signed_integer: {
      int64_t whole = number.get_int64();
      if (whole < 0) json_fail("negative number for an unsigned field");
      return static_cast<uint64_t>(whole);
    }
    case ondemand::number_type::unsigned_integer: return number.get_uint64();
    // A floating-point number fails even when its value is whole, such as 3.0.
    default: json_fail("expected a whole number");
  }
}

uint32_t JsonStream::read_u32(ondemand::value& value) {
  uint64_t number = read_u64(value);
  // 4294967295 passes and 4294967296 fails.
  if (number > UINT32_MAX) json_fail("number too large");
  return static_cast<uint32_t>(number);
}

int64_t JsonStream::read_i64(ondemand::value& value) {
  ondemand::json_type type;
  if (value.type().get(type) || type != ondemand::json_type::number) json_fail("expected a signed whole number");
  ondemand::number number;
  if (auto error = value.get_number().get(number)) {
    if (error == simdjson::INCORRECT_TYPE) json_fail("expected a signed whole number");
    fail_with(error);
  }
  // Values above INT64_MAX come as unsigned_integer and are refused, as are floats.
  if (number.get_number_type() != ondemand::number_type::signed_integer) json_fail("expected a signed whole number");
  return number.get_int64();
}

}  // namespace kerno

#pragma once
// Strict reading of the program's own records from simdjson's DOM.

#include <simdjson.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace kerno {

using JsonValue = simdjson::dom::element;

// Caught where the document read ends; never leaves the JSON layer.
struct JsonReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void json_fail(const std::string& what);

bool integer_beyond_64_bits(std::string_view digits, bool negative);

std::string read_text(JsonValue value);
std::string_view read_text_view(JsonValue value);
uint64_t read_u64(JsonValue value);
uint32_t read_u32(JsonValue value);
int64_t read_i64(JsonValue value);
double read_number(JsonValue value);
bool read_bool(JsonValue value);
inline bool is_null(JsonValue value) { return value.is_null(); }

template <class T, class ReadFn>
std::optional<T> read_optional(JsonValue value, ReadFn read) {
  if (value.is_null()) return std::nullopt;
  return read(value);
}

simdjson::dom::array read_array(JsonValue value);

// How a record is read: `Fields` provides
//   static constexpr int kCount;                 number of fields
//   static constexpr int kArrayRequired;         leading fields an array must hold
//   static constexpr uint32_t kObjectRequired;   bit i set: field i has no default
//   static int field(std::string_view name);     -1 for an unknown name
//   static void read(Rec&, int field, JsonValue);
// A record's Fields from a table of its names, a field's number being its
// place in the table; the record adds its `read`.
template <const auto& Names, int ArrayRequired, uint32_t ObjectRequired>
struct NamedFields {
  static constexpr int kCount = static_cast<int>(std::size(Names));
  static constexpr int kArrayRequired = ArrayRequired;
  static constexpr uint32_t kObjectRequired = ObjectRequired;
  static int field(std::string_view name) {
    for (int i = 0; i < kCount; ++i) {
      if (Names[i] == name) return i;
    }
    return -1;
  }
};

template <class Rec, class Fields>
void read_record_into(Rec& record, JsonValue value) {
  if (value.is_object()) {
    uint32_t seen = 0;
    for (auto member : simdjson::dom::object(value)) {
      int field = Fields::field(member.key);
      if (field < 0) continue;
      uint32_t bit = 1u << field;
      if (seen & bit) json_fail("duplicate field");
      seen |= bit;
      Fields::read(record, field, member.value);
    }
    if ((seen & Fields::kObjectRequired) != Fields::kObjectRequired) json_fail("missing field");
    return;
  }
  if (value.is_array()) {
    simdjson::dom::array elements(value);
    size_t count = elements.size();
    if (count < static_cast<size_t>(Fields::kArrayRequired)) json_fail("array too short");
    if (count > static_cast<size_t>(Fields::kCount)) json_fail("array too long");
    int field = 0;
    for (JsonValue element : elements) Fields::read(record, field++, element);
    return;
  }
  json_fail("expected an object or an array");
}

template <class Rec, class Fields>
Rec read_record(JsonValue value) {
  Rec record{};
  read_record_into<Rec, Fields>(record, value);
  return record;
}

// A text with SIMDJSON_PADDING spare capacity is parsed in place, without a copy.
template <class T, class ReadFn>
Result<T> read_document(std::string_view bytes, ReadFn read, bool buffer_is_padded = false) {
  simdjson::dom::parser parser;
  if (parser.allocate(bytes.size(), 127) != simdjson::SUCCESS) return fail("out of memory");
  simdjson::dom::element root;
  if (auto error = parser.parse(bytes.data(), bytes.size(), !buffer_is_padded).get(root)) {
    return fail(simdjson::error_message(error));
  }
  try {
    return read(root);
  } catch (const JsonReadError& error) {
    return fail(error.what());
  }
}

}  // namespace kerno

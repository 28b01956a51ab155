#pragma once
// Dynamic JSON values as providers and the vendor's service send them.
//
// A value is a light view into a parsed document that it keeps alive. Object
// members are seen in ascending byte-wise order of their keys, and a key that
// repeats keeps its last value, whatever order the text used. Numbers are an
// unsigned 64-bit integer when non-negative and whole, a signed 64-bit integer
// when negative and whole, otherwise a 64-bit float; an integer too large for
// 64 bits is read as a float instead of failing the document.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <simdjson.h>

#include "util/result.hpp"

namespace kerno {

class Json {
 public:
  enum class Type : uint8_t { Null, Bool, UInt, Int, Float, String, Array, Object };

  // The null value.
  Json() = default;

  // Parses one whole document: no byte-order mark, nothing but white space
  // after the value, at most 127 levels of nesting. The error is the parser's
  // own description (callers turn it into their sentence).
  static Result<Json> parse(std::string bytes);
  static Result<Json> parse(std::string_view bytes) { return parse(std::string(bytes)); }
  static Result<Json> parse(const char* bytes) { return parse(std::string(bytes)); }

  Type type() const;
  bool is_null() const { return type() == Type::Null; }
  bool is_string() const { return type() == Type::String; }
  bool is_array() const { return type() == Type::Array; }
  bool is_object() const { return type() == Type::Object; }

  // The value when it has that type; false, 0 or "" otherwise.
  bool as_bool() const;
  uint64_t as_u64() const;
  int64_t as_i64() const;
  double as_f64() const;
  std::string_view as_string() const;

  // The member of that key (the last one when the key repeats), or nothing
  // when this is not an object or has no such member.
  std::optional<Json> find(std::string_view key) const;
  // The same, null when missing.
  Json get(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key).has_value(); }

  // Elements of an array in order; empty for anything else.
  std::vector<Json> elements() const;
  // Members of an object, ascending by key, repeated keys keeping the last
  // value; empty for anything else.
  std::vector<std::pair<std::string_view, Json>> members() const;
  // Number of elements or (distinct) members; 0 for scalars.
  size_t size() const;

  // The compact JSON text of the value (members in the order above).
  std::string dump() const;

  // For code that walks large documents itself (the catalogue builders):
  // the underlying element, valid while this value (or a copy) lives, and
  // the value of another element of the same document. A null value has no
  // element (`raw` gives false).
  bool raw(simdjson::dom::element& out) const;
  Json wrap(simdjson::dom::element element) const { return Json(document_, element); }

  struct Document;

 private:
  Json(std::shared_ptr<const Document> document, simdjson::dom::element element)
      : document_(std::move(document)), element_(element) {}

  std::shared_ptr<const Document> document_;
  simdjson::dom::element element_;
};

}  // namespace kerno

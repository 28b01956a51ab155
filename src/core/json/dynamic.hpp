#pragma once
// Dynamic JSON values as providers and the vendor's service send them: a view
// into a parsed document it keeps alive. Object members come in ascending
// byte order of their keys, a repeated key keeping its last value; an integer
// too large for 64 bits reads as a float instead of failing the document.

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

  Json() = default;

  // No byte-order mark, nothing after the value, at most 127 levels; the error
  // is the parser's own (callers turn it into their sentence).
  static Result<Json> parse(std::string bytes);
  static Result<Json> parse(std::string_view bytes) { return parse(std::string(bytes)); }
  static Result<Json> parse(const char* bytes) { return parse(std::string(bytes)); }

  Type type() const;
  bool is_null() const { return type() == Type::Null; }
  bool is_string() const { return type() == Type::String; }
  bool is_array() const { return type() == Type::Array; }
  bool is_object() const { return type() == Type::Object; }

  bool as_bool() const;
  uint64_t as_u64() const;
  int64_t as_i64() const;
  double as_f64() const;
  std::string_view as_string() const;

  // The last one when the key repeats.
  std::optional<Json> find(std::string_view key) const;
  Json get(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key).has_value(); }

  std::vector<Json> elements() const;
  std::vector<std::pair<std::string_view, Json>> members() const;
  size_t size() const;

  std::string dump() const;

  // For code that walks large documents itself; valid while this value lives.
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

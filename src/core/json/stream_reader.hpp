#pragma once
// Strict reading of the program's own large documents in one forward pass
// (simdjson On-Demand), by the tree reader's rules; every value is checked even
// where skipped. Strings are views into the input unless they hold escapes.

#include <simdjson.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "json/reader.hpp"

namespace kerno {

namespace ondemand = simdjson::ondemand;

struct JsonNumber {
  enum class Type : uint8_t { Signed, Unsigned, Float };
  Type type = Type::Signed;
  int64_t signed_value = 0;
  uint64_t unsigned_value = 0;
  double float_value = 0;
};

// Fails the program's own files; reads as a float in providers' answers.
enum class BigIntegers : uint8_t { Fail, AsFloats };

class JsonStream {
 public:
  // The bytes before the reader's position must stay as they are while the
  // document is read. A `parser` given keeps its memory between documents.
  JsonStream(const char* data, size_t size, size_t capacity, BigIntegers big_integers = BigIntegers::Fail,
             ondemand::parser* parser = nullptr);
  JsonStream(const JsonStream&) = delete;
  JsonStream& operator=(const JsonStream&) = delete;

  // Throws JsonReadError for a document that cannot start. A scalar document
  // has no root value: see `scalar_root`.
  ondemand::value root();
  bool scalar_root();
  void skip_scalar_root();
  // Call after the root value has been read whole.
  void expect_end();

  // Valid until `forget_strings`.
  std::string_view text(ondemand::value& value);
  std::string_view key(ondemand::field& field);
  void forget_strings();

  void skip(ondemand::value value, int depth);

  JsonNumber number(ondemand::value& value);
  uint64_t read_u64(ondemand::value& value);
  uint32_t read_u32(ondemand::value& value);
  int64_t read_i64(ondemand::value& value);
  bool is_null(ondemand::value& value);

  static const char* start_of(ondemand::value& value);
  size_t bytes_after(const char* place) const { return static_cast<size_t>(data_ + size_ - place); }

 private:
  std::string_view raw_string(const char* start, bool is_key);

  class Document : public ondemand::document {
   public:
    Document() = default;
    explicit Document(ondemand::document&& document) : ondemand::document(std::move(document)) {}
    bool at_end() const { return iter.at_end(); }
  };

  ondemand::parser own_parser_;
  ondemand::parser& parser_;
  Document document_;
  const char* data_;
  size_t size_;
  BigIntegers big_integers_;
  // Kept until forget_strings: views into them are still alive.
  std::vector<std::unique_ptr<uint8_t[]>> chunks_;
  size_t chunk_capacity_ = 0;
  size_t chunk_used_ = 0;
};

// For a key `Fields::raw_field` cannot tell from its raw bytes: it is then
// unescaped and looked up with `Fields::field`.
inline constexpr int kUnknownRawField = -2;

template <class Rec, class Fields, class Stream>
void stream_read_record(Stream& stream, Rec& record, ondemand::value value, int depth) {
  ondemand::json_type type;
  if (value.type().get(type)) json_fail("expected an object or an array");
  if (type == ondemand::json_type::object) {
    ondemand::object object;
    if (auto error = value.get_object().get(object)) json_fail(simdjson::error_message(error));
    uint32_t seen = 0;
    for (auto result : object) {
      ondemand::field member;
      if (auto error = std::move(result).get(member)) json_fail(simdjson::error_message(error));
      int field = kUnknownRawField;
      if constexpr (requires { Fields::raw_field(""); }) field = Fields::raw_field(member.key().raw());
      if (field == kUnknownRawField) field = Fields::field(stream.key(member));
      if (field < 0) {
        stream.skip(member.value(), depth + 1);
        continue;
      }
      uint32_t bit = 1u << field;
      if (seen & bit) json_fail("duplicate field");
      seen |= bit;
      Fields::read(record, field, member.value(), stream);
    }
    if ((seen & Fields::kObjectRequired) != Fields::kObjectRequired) json_fail("missing field");
    return;
  }
  if (type == ondemand::json_type::array) {
    ondemand::array elements;
    if (auto error = value.get_array().get(elements)) json_fail(simdjson::error_message(error));
    int field = 0;
    for (auto result : elements) {
      ondemand::value element;
      if (auto error = std::move(result).get(element)) json_fail(simdjson::error_message(error));
      if (field >= Fields::kCount) json_fail("array too long");
      Fields::read(record, field++, element, stream);
    }
    if (field < Fields::kArrayRequired) json_fail("array too short");
    return;
  }
  json_fail("expected an object or an array");
}

}  // namespace kerno

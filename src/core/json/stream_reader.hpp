#pragma once
// Strict reading of the program's own large documents in one forward pass
// (simdjson On-Demand), with the same rules as the tree reader in reader.hpp:
// no byte-order mark, nothing but white space after the value, at most 127
// levels of nesting, every value valid even where it is skipped, and the same
// number and string checks. Strings are read in place: a view into the input
// when the text has no escapes, otherwise into the reader's scratch space.

#include <simdjson.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "json/reader.hpp"

namespace kerno {

namespace ondemand = simdjson::ondemand;

// A number as the tree reader types it: a signed integer when it fits, an
// unsigned one above that, a float otherwise.
struct JsonNumber {
  enum class Type : uint8_t { Signed, Unsigned, Float };
  Type type = Type::Signed;
  int64_t signed_value = 0;
  uint64_t unsigned_value = 0;
  double float_value = 0;
};

// What an integer too large for 64 bits does to a document: fails it (the
// program's own files), or reads as a float (as Json reads providers' answers).
enum class BigIntegers : uint8_t { Fail, AsFloats };

class JsonStream {
 public:
  // `data` must have SIMDJSON_PADDING readable bytes past `size`, and stay
  // as it is before the reader's position while the document is read. A
  // `parser` given keeps its memory from one document to the next (one
  // document at a time); otherwise the stream has its own.
  JsonStream(const char* data, size_t size, size_t capacity, BigIntegers big_integers = BigIntegers::Fail,
             ondemand::parser* parser = nullptr);
  JsonStream(const JsonStream&) = delete;
  JsonStream& operator=(const JsonStream&) = delete;

  // The root value; throws JsonReadError for a document that cannot start.
  // A document that is a single scalar has no root value: `scalar_root`
  // tells, and `skip_scalar_root` reads and checks it.
  ondemand::value root();
  bool scalar_root();
  void skip_scalar_root();
  // Throws unless only white space follows the root value (call after it
  // has been read whole).
  void expect_end();

  // A string's text, valid until `forget_strings`. Keys too.
  std::string_view text(ondemand::value& value);
  std::string_view key(ondemand::field& field);
  // Lets the scratch space be used again: views from `text` die.
  void forget_strings();

  // Reads and checks a value nobody needs (an unknown member), `depth` being
  // its nesting level if it is an array or object.
  void skip(ondemand::value value, int depth);

  JsonNumber number(ondemand::value& value);
  uint64_t read_u64(ondemand::value& value);
  uint32_t read_u32(ondemand::value& value);
  int64_t read_i64(ondemand::value& value);
  bool is_null(ondemand::value& value);

  // The first byte of a value in the input, and how many bytes of input
  // there are from a place in it on.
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
  // Unescaped strings: the current chunk, and full ones kept until
  // forget_strings because views into them are still alive.
  std::vector<std::unique_ptr<uint8_t[]>> chunks_;
  size_t chunk_capacity_ = 0;
  size_t chunk_used_ = 0;
};

// What a record's `Fields::raw_field(raw)`, when it has one, gives for a key
// it cannot tell from its raw bytes (`raw` points past the opening quote):
// the key is then unescaped and looked up with `Fields::field`.
inline constexpr int kUnknownRawField = -2;

// Reads an object or array record like read_record_into (reader.hpp) from
// the stream (a JsonStream or a reader built on one), `depth` being the
// record's nesting level. `Fields::read(rec, field, value, stream)` reads one
// field.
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

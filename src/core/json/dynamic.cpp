/*
 * Parses JSON text into a shared simdjson document and hands out Json values that each keep that
 * document alive. Parsing pads the bytes, sizes the parser's buffers to the text and advises large
 * pages for big inputs. On a number error it retries once, after rewriting integers beyond 64 bits
 * as floats. Accessors map simdjson element types onto Json::Type and give zero or empty on a
 * mismatch. Object members are sorted by key and deduplicated, and dump writes values in that
 * order.
 */
#include "json/dynamic.hpp"

#include <algorithm>
#include <cstring>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "platform/memory.hpp"
#include "text/ascii.hpp"

namespace kerno {

namespace {

// Passed to the parser as its depth limit, which also bounds how deep write_value recurses.
constexpr size_t kMaxDepth = 127;

// Every integer too large for 64 bits written as a float (".0" appended);
// nothing when there is none.
std::optional<std::string> widen_big_integers(std::string_view text) {
  std::string out;
  bool changed = false;
  size_t copied = 0;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    char c = text[i];
    // Skips a whole string; a backslash skips two bytes so an escaped quote does not end it, and
    // digits inside keys or values are never taken for numbers.
    if (c == '"') {
      ++i;
      while (i < n && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      ++i;
      continue;
    }
    // Only a minus or a digit can start a number; the letters of true, false and null are stepped
    // over one byte at a time.
    if (c != '-' && !is_ascii_digit(c)) {
      ++i;
      continue;
    }
    bool negative = c == '-';
    if (negative) ++i;
    size_t digits_start = i;
    while (i < n && is_ascii_digit(text[i])) ++i;
    // A digit run followed by a dot or an exponent is already a float and is left alone.
    bool is_integer = i >= n || (text[i] != '.' && text[i] != 'e' && text[i] != 'E');
    // For example 18446744073709551616 becomes 18446744073709551616.0, which the parser then reads
    // as a double; copied marks how much of the text is already in out.
    if (is_integer && i > digits_start && integer_beyond_64_bits(text.substr(digits_start, i - digits_start), negative)) {
      if (!changed) out.reserve(n + 64);
      out.append(text.substr(copied, i - copied));
      out.append(".0");
      copied = i;
      changed = true;
    }
    // Consumes the rest of the number so the digits of a fraction or exponent, such as the -5 in
    // 1e-5, are not read as a new number.
    while (i < n && (is_ascii_digit(text[i]) || text[i] == '.' || text[i] == 'e' || text[i] == 'E' || text[i] == '+' ||
                     text[i] == '-')) {
      ++i;
    }
  }
  if (!changed) return std::nullopt;
  out.append(text.substr(copied));
  return out;
}

}  // namespace

// Owns the tape and string buffer that every element of one parse points into.
struct Json::Document {
  simdjson::dom::document dom;
};

namespace {

// A provider's list fills hundreds of megabytes of fresh memory: 4 KiB page
// faults would cost more than the parsing.
constexpr size_t kLargeDocument = size_t{4} << 20;

// For example 100 becomes 128, and 128 stays 128.
size_t round_up_64(size_t n) { return (n + 63) / 64 * 64; }

// The parser's working buffers are released before returning.
simdjson::error_code parse_into(Json::Document& document, std::string& bytes) {
  const size_t length = bytes.size();
  // The parser reads past the end of the text, so zeroed padding is added here and taken off again
  // after parsing.
  bytes.resize(length + simdjson::SIMDJSON_PADDING, '\0');
  const size_t capacity = std::max<size_t>(length, 64);
  simdjson::dom::parser parser;
  if (auto error = parser.allocate(capacity, kMaxDepth)) return error;
  // The document keeps its own tape and strings, while the local parser and its index go away when
  // this returns.
  if (auto error = document.dom.allocate(capacity)) return error;
  if (length >= kLargeDocument) {
    platform::advise_large_pages(parser.implementation->structural_indexes.get(),
                                 (round_up_64(capacity) + 9) * sizeof(uint32_t));
    platform::advise_large_pages(document.dom.tape.get(), round_up_64(capacity + 3) * sizeof(uint64_t));
    platform::advise_large_pages(document.dom.string_buf.get(),
                                 round_up_64(5 * capacity / 3 + simdjson::SIMDJSON_PADDING));
  }
  simdjson::dom::element root;
  // false tells the parser not to copy the text into a padded buffer of its own, which is why the
  // padding above is needed.
  auto error = parser.parse_into_document(document.dom, bytes.data(), length, false).get(root);
  // Restores the original length so the caller, and the integer scan that may follow, see the text
  // without padding.
  bytes.resize(length);
  return error;
}

void write_value(JsonWriter& writer, const Json& value) {
  switch (value.type()) {
    case Json::Type::Null: writer.null(); break;
    case Json::Type::Bool: writer.boolean(value.as_bool()); break;
    case Json::Type::UInt: writer.u64(value.as_u64()); break;
    case Json::Type::Int: writer.i64(value.as_i64()); break;
    case Json::Type::Float: writer.f64(value.as_f64()); break;
    case Json::Type::String: writer.string(value.as_string()); break;
    case Json::Type::Array:
      writer.begin_array();
      for (const Json& element : value.elements()) write_value(writer, element);
      writer.end_array();
      break;
    case Json::Type::Object:
      writer.begin_object();
      for (const auto& [key, member] : value.members()) {
        writer.key(key);
        write_value(writer, member);
      }
      writer.end_object();
      break;
  }
}

}  // namespace

Result<Json> Json::parse(std::string bytes) {
  auto document = std::make_shared<Document>();
  auto error = parse_into(*document, bytes);
  // Only a number error is retried; if the text holds no integer beyond 64 bits, that error is
  // reported as it is.
  if (error == simdjson::NUMBER_ERROR) {
    if (auto widened = widen_big_integers(bytes)) {
      // Frees the original text before the second parse, so only the widened copy is held while it
      // runs.
      std::string().swap(bytes);
      error = parse_into(*document, *widened);
    }
  }
  if (error) return fail(simdjson::error_message(error));
  simdjson::dom::element root = document->dom.root();
  return Json(std::shared_ptr<const Document>(std::move(document)), root);
}

Json::Type Json::type() const {
  // A default-constructed value has no document and reads as Null.
  if (!document_) return Type::Null;
  switch (element_.type()) {
    case simdjson::dom::element_type::ARRAY: return Type::Array;
    case simdjson::dom::element_type::OBJECT: return Type::Object;
    case simdjson::dom::element_type::INT64:
      // simdjson stores in-range integers as INT64, so only a negative one is Int: -5 is Int, 5 is
      // UInt.
      return int64_t(element_.get_int64().value_unsafe()) < 0 ? Type::Int : Type::UInt;
    case simdjson::dom::element_type::UINT64: return Type::UInt;
    case simdjson::dom::element_type::DOUBLE: return Type::Float;
    case simdjson::dom::element_type::STRING: return Type::String;
    case simdjson::dom::element_type::BOOL: return Type::Bool;
    case simdjson::dom::element_type::NULL_VALUE: return Type::Null;
  }
  return Type::Null;
}

bool Json::as_bool() const { return type() == Type::Bool && element_.get_bool().value_unsafe(); }

uint64_t Json::as_u64() const {
  if (type() != Type::UInt) return 0;
  if (element_.type() == simdjson::dom::element_type::UINT64) return element_.get_uint64().value_unsafe();
  return static_cast<uint64_t>(element_.get_int64().value_unsafe());
}

// Reads any INT64 element, non-negative ones included, although type() calls those UInt; UINT64
// elements give 0.
int64_t Json::as_i64() const {
  if (!document_ || element_.type() != simdjson::dom::element_type::INT64) return 0;
  return element_.get_int64().value_unsafe();
}

double Json::as_f64() const {
  if (!document_) return 0.0;
  switch (element_.type()) {
    case simdjson::dom::element_type::DOUBLE: return element_.get_double().value_unsafe();
    case simdjson::dom::element_type::INT64: return static_cast<double>(element_.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64: return static_cast<double>(element_.get_uint64().value_unsafe());
    default: return 0.0;
  }
}

// The view points into the document's string buffer and stays valid while a Json of this document
// lives.
std::string_view Json::as_string() const {
  if (type() != Type::String) return {};
  return element_.get_string().value_unsafe();
}

std::optional<Json> Json::find(std::string_view key) const {
  if (type() != Type::Object) return std::nullopt;
  std::optional<Json> found;
  simdjson::dom::object object = element_.get_object().value_unsafe();
  // Scans every member instead of stopping at the first match, so a later repeat of the key
  // overwrites an earlier one.
  for (auto member : object) {
    if (member.key == key) found = Json(document_, member.value);
  }
  return found;
}

// A missing key or a non-object gives a default Json, which reads as Null.
Json Json::get(std::string_view key) const {
  auto found = find(key);
  return found ? *found : Json();
}

std::vector<Json> Json::elements() const {
  std::vector<Json> out;
  if (type() != Type::Array) return out;
  simdjson::dom::array array = element_.get_array().value_unsafe();
  out.reserve(array.size());
  for (auto element : array) out.push_back(Json(document_, element));
  return out;
}

std::vector<std::pair<std::string_view, Json>> Json::members() const {
  std::vector<std::pair<std::string_view, Json>> out;
  if (type() != Type::Object) return out;
  simdjson::dom::object object = element_.get_object().value_unsafe();
  out.reserve(object.size());
  for (auto member : object) out.emplace_back(member.key, Json(document_, member.value));
  // The stable sort keeps equal keys in text order, so the pass below keeps the last of each run:
  // b:1, a:2, b:3 sorts to a:2, b:1, b:3 and ends as a:2, b:3.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Of equal keys the last one in the text wins.
  size_t kept = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (i + 1 < out.size() && out[i + 1].first == out[i].first) continue;
    if (kept != i) out[kept] = std::move(out[i]);
    ++kept;
  }
  out.resize(kept);
  return out;
}

size_t Json::size() const {
  switch (type()) {
    case Type::Array: return element_.get_array().value_unsafe().size();
    // Counts distinct keys, which can be fewer than the members written in the text.
    case Type::Object: return members().size();
    default: return 0;
  }
}

// Output is compact, with members sorted and repeated keys removed, since write_value goes through
// members().
std::string Json::dump() const {
  std::string out;
  JsonWriter writer(out, JsonStyle::Compact);
  write_value(writer, *this);
  return out;
}

// Returns false and leaves out untouched for a default-constructed value.
bool Json::raw(simdjson::dom::element& out) const {
  if (!document_) return false;
  out = element_;
  return true;
}

}  // namespace kerno

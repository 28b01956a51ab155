/*
 * Appends JSON text to a string owned by the caller. It works out commas itself, and in the pretty
 * style also line feeds and indentation, from state kept for each level. Each open pushes a level
 * whose has_element_ flag tells whether the next value needs a comma, and close pops it. Inside an
 * object, key must come before each value: key writes the comma and the name and sets after_key_,
 * so the value that follows goes straight after the colon. depth_ shifts all indentation, for
 * output placed inside a document written elsewhere.
 */
#include "json/writer.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kerno {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Checks eight bytes at once. A byte below 0x20 sets its high bit in below_space. A quote or
// backslash becomes zero after the XOR and is caught by has_zero. Bytes of 0x80 and above have
// their high bit cleared by ~word, so UTF-8 passes untouched.
bool needs_escape(uint64_t word) {
  auto has_zero = [](uint64_t w) { return (w - kOnes) & ~w & kHighBits; };
  uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighBits;
  return below_space | has_zero(word ^ (kOnes * '"')) | has_zero(word ^ (kOnes * '\\'));
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  const char* run = text.data();
  const char* end = text.data() + text.size();
  const char* p = run;
  // Most texts need no escape at all: skip them eight bytes at a time.
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    if (needs_escape(word)) break;
    p += 8;
  }
  for (; p != end; ++p) {
    auto c = static_cast<unsigned char>(*p);
    // Bytes of 0x80 and above and 0x7f are copied unchanged.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(run, p);
    run = p + 1;
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\t': out.append("\\t"); break;
      case '\n': out.append("\\n"); break;
      case '\f': out.append("\\f"); break;
      case '\r': out.append("\\r"); break;
      default: {
        char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        out.append(escape, 6);
      }
    }
  }
  out.append(run, end);
  out.push_back('"');
}

void JsonWriter::newline_indent(int depth) {
  out_.push_back('\n');
  out_.append(static_cast<size_t>(depth) * 2, ' ');
}

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // A value at the top level takes no comma and no indentation.
  if (level_ == 0) return;
  int top = level_ - 1;
  if (has_element_[top]) out_.push_back(',');
  has_element_[top] = true;
  // With depth_ 0, a member of the outermost object is indented by 2 spaces.
  if (style_ == JsonStyle::Pretty) newline_indent(depth_ + level_);
}

void JsonWriter::open(char bracket) {
  before_value();
  out_.push_back(bracket);
  if (level_ < kMaxDepth) has_element_[level_] = false;
  ++level_;
}

void JsonWriter::close(char bracket) {
  --level_;
  // An empty container closes on the same line, giving "{}" or "[]".
  if (style_ == JsonStyle::Pretty && has_element_[level_]) newline_indent(depth_ + level_);
  out_.push_back(bracket);
}

void JsonWriter::begin_object() { open('{'); }

void JsonWriter::end_object() { close('}'); }

void JsonWriter::begin_array() { open('['); }

void JsonWriter::end_array() { close(']'); }

// key does not call before_value: it always writes its own comma and indentation, then leaves
// after_key_ set for the value that follows.
void JsonWriter::key(std::string_view name) {
  int top = level_ - 1;
  if (has_element_[top]) out_.push_back(',');
  has_element_[top] = true;
  if (style_ == JsonStyle::Pretty) newline_indent(depth_ + level_);
  append_json_string(out_, name);
  if (style_ == JsonStyle::Pretty) {
    out_.append(": ");
  } else {
    out_.push_back(':');
  }
  after_key_ = true;
}

void JsonWriter::string(std::string_view text) {
  before_value();
  append_json_string(out_, text);
}

void JsonWriter::u64(uint64_t value) {
  before_value();
  char buffer[24];
  // 24 bytes hold the 20 digits of the largest uint64 or the 19 digits and sign of an int64.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, result.ptr);
}

void JsonWriter::i64(int64_t value) {
  before_value();
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, result.ptr);
}

void JsonWriter::f64(double value) {
  before_value();
  if (!std::isfinite(value)) {
    // JSON has no form for these; the records keep their numbers finite.
    out_.append("null");
    return;
  }
  char buffer[40];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  auto exponent = text.find('e');
  if (exponent != std::string_view::npos) {
    // "1e+16" is written "1e16"; the mantissa keeps what to_chars gave it.
    out_.append(text.substr(0, exponent + 1));
    std::string_view rest = text.substr(exponent + 1);
    if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
    out_.append(rest);
    return;
  }
  out_.append(text);
  // A whole value such as 3 is written "3.0", while 0.5 stays as it is. A value written with an
  // exponent, such as 1e16, gets no ".0".
  if (text.find('.') == std::string_view::npos) out_.append(".0");
}

void JsonWriter::boolean(bool value) {
  before_value();
  out_.append(value ? "true" : "false");
}

void JsonWriter::null() {
  before_value();
  out_.append("null");
}

}  // namespace kerno

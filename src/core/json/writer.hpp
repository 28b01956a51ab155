#pragma once
// A small JSON writer for the program's two fixed output forms: compact (no
// white space at all) and pretty (line feeds, two spaces per depth, ": ").

#include <cstdint>
#include <string>
#include <string_view>

namespace kerno {

enum class JsonStyle : uint8_t { Compact, Pretty };

class JsonWriter {
 public:
  JsonWriter(std::string& out, JsonStyle style, int depth = 0) : out_(out), style_(style), depth_(depth) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);

  void string(std::string_view text);
  void u64(uint64_t value);
  void i64(int64_t value);
  // Shortest form that reads back to the same value; whole values keep ".0".
  void f64(double value);
  void boolean(bool value);
  void null();

  JsonStyle style() const { return style_; }
  std::string& out() { return out_; }

 private:
  static constexpr int kMaxDepth = 160;
  void before_value();
  void open(char bracket);
  void close(char bracket);
  void newline_indent(int depth);

  std::string& out_;
  JsonStyle style_;
  int depth_;
  int level_ = 0;
  bool after_key_ = false;
  bool has_element_[kMaxDepth] = {};
};

// Appends `text` as a JSON string, escaped the program's way.
void append_json_string(std::string& out, std::string_view text);

}  // namespace kerno

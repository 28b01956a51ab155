#include <simdjson.h>

#include <cstdint>

#include "text/utf8.hpp"

namespace kerno {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Walks the bytes as decode_utf8_lossy reads them: `keep(begin, count)` for
// every run of well-formed text, `replace()` for every ill-formed part.
template <class Keep, class Replace>
void walk_utf8_lossy(std::string_view bytes, Keep&& keep, Replace&& replace) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    uint8_t lead = b[i];
    if (lead < 0x80) {
      size_t run = i + 1;
      while (run < n && b[run] < 0x80) ++run;
      keep(bytes.data() + i, run - i);
      i = run;
      continue;
    }
    // Well-formed sequences by their first byte; anything else is replaced
    // one maximal ill-formed part at a time.
    int need = 0;
    uint8_t lower = 0x80;
    uint8_t upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2;
      if (lead == 0xE0) lower = 0xA0;
      if (lead == 0xED) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3;
      if (lead == 0xF0) lower = 0x90;
      if (lead == 0xF4) upper = 0x8F;
    }
    size_t next = i + 1;
    int seen = 0;
    while (seen < need && next < n && b[next] >= lower && b[next] <= upper) {
      lower = 0x80;
      upper = 0xBF;
      ++next;
      ++seen;
    }
    if (need > 0 && seen == need) {
      keep(bytes.data() + i, next - i);
    } else {
      replace();
    }
    i = next;
  }
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) { return simdjson::validate_utf8(bytes.data(), bytes.size()); }

size_t utf8_lossy_size(std::string_view bytes) {
  size_t size = 0;
  walk_utf8_lossy(bytes, [&](const char*, size_t count) { size += count; }, [&] { size += kReplacement.size(); });
  return size;
}

void append_utf8_lossy(std::string& out, std::string_view bytes) {
  walk_utf8_lossy(bytes, [&](const char* begin, size_t count) { out.append(begin, count); },
                  [&] { out.append(kReplacement); });
}

std::string decode_utf8_lossy(std::string bytes) {
  if (is_valid_utf8(bytes)) return bytes;
  // Sized exactly: a text that grows as it is written would hold two copies
  // of itself at each step.
  std::string out;
  out.reserve(utf8_lossy_size(bytes));
  append_utf8_lossy(out, bytes);
  return out;
}

}  // namespace kerno

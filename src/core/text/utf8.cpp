#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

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

namespace {

// Every noncharacter and private-use character is led by one of these.
constexpr uint8_t kFirstSpecialLead = 0xEE;

bool continuation(const uint8_t* bytes, size_t at, size_t size) { return at < size && (bytes[at] & 0xC0) == 0x80; }

enum class Special { None, Noncharacter, PrivateUse };

// What starts at `at` (a lead byte of at least kFirstSpecialLead), and how many bytes it takes.
Special special_at(const uint8_t* bytes, size_t at, size_t size, size_t& length) {
  const uint8_t lead = bytes[at];
  if (lead <= 0xEF) {
    if (!continuation(bytes, at + 1, size) || !continuation(bytes, at + 2, size)) return Special::None;
    length = 3;
    const uint8_t second = bytes[at + 1], third = bytes[at + 2];
    if (lead == 0xEE || second <= 0xA3) return Special::PrivateUse;  // U+E000..U+F8FF
    if (second == 0xB7 && third >= 0x90 && third <= 0xAF) return Special::Noncharacter;  // U+FDD0..U+FDEF
    if (second == 0xBF && third >= 0xBE) return Special::Noncharacter;                   // U+FFFE, U+FFFF
    return Special::None;
  }
  if (lead > 0xF4 || !continuation(bytes, at + 1, size) || !continuation(bytes, at + 2, size) ||
      !continuation(bytes, at + 3, size))
    return Special::None;
  length = 4;
  const uint8_t second = bytes[at + 1];
  if ((second & 0x0F) == 0x0F && bytes[at + 2] == 0xBF && bytes[at + 3] >= 0xBE) return Special::Noncharacter;
  if ((lead == 0xF3 && second >= 0xB0) || lead == 0xF4) return Special::PrivateUse;  // planes 15 and 16
  return Special::None;
}

// Eight bytes at a time: a byte from 0xEE up has its top bit set, and its low
// seven bits (0x6E or more) carry into that bit when 0x12 is added; no lane
// carries into the next.
bool word_may_lead_special(const uint8_t* bytes) {
  constexpr uint64_t kTop = 0x8080808080808080u, kLow = 0x7F7F7F7F7F7F7F7Fu, kLift = 0x1212121212121212u;
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  return (((word & kLow) + kLift) & word & kTop) != 0;
}

// Where the first byte from `at` on that may lead a special character is, or `size`.
size_t next_possible_lead(const uint8_t* bytes, size_t at, size_t size) {
  while (at + 8 <= size && !word_may_lead_special(bytes + at)) at += 8;
  while (at < size && bytes[at] < kFirstSpecialLead) ++at;
  return at;
}

}  // namespace

uint8_t highest_byte(std::string_view text) {
  uint8_t top = 0;
  for (char c : text) top = std::max(top, static_cast<uint8_t>(c));
  return top;
}

bool is_surely_plain(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t size = text.size();
  if (size >= 64) return highest_byte(text) < kFirstSpecialLead;
  if (size < 8) return next_possible_lead(bytes, 0, size) == size;
  // The last word overlaps the one before rather than leaving bytes to look at one by one.
  for (size_t at = 0; at + 8 < size; at += 8)
    if (word_may_lead_special(bytes + at)) return false;
  return !word_may_lead_special(bytes + size - 8);
}

namespace {

// Text known to hold a byte that may lead a special character.
size_t make_plain_after_look(uint8_t* bytes, size_t size) {
  size_t out = 0;
  size_t at = 0;
  while (true) {
    // Bytes up to the next possible lead stay; they move only once something before them was dropped.
    const size_t next = next_possible_lead(bytes, at, size);
    if (out != at) std::memmove(bytes + out, bytes + at, next - at);
    out += next - at;
    at = next;
    if (at == size) return out;
    size_t length = 1;
    const Special found = special_at(bytes, at, size, length);
    if (found == Special::None) {
      bytes[out++] = bytes[at++];
      continue;
    }
    at += length;
    if (found == Special::PrivateUse)
      for (char c : kReplacement) bytes[out++] = static_cast<uint8_t>(c);
  }
}

}  // namespace

size_t copy_plain(char* to, std::string_view from) {
  if (!from.empty()) std::memcpy(to, from.data(), from.size());
  // Looking at the bytes copied from would stall on the stores just made.
  if (is_surely_plain(from)) return from.size();
  return make_plain_after_look(reinterpret_cast<uint8_t*>(to), from.size());
}

size_t make_plain_in_place(char* text, size_t size) {
  if (is_surely_plain({text, size})) return size;
  return make_plain_after_look(reinterpret_cast<uint8_t*>(text), size);
}

std::string plain_text(std::string_view text) {
  std::string plain(text);
  plain.resize(make_plain_in_place(plain.data(), plain.size()));
  return plain;
}

}  // namespace kerno

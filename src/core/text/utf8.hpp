#pragma once
// Text from outside (playlists, provider answers, player messages) made valid UTF-8.

#include <unicode/utf8.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kerno {

// Each ill-formed part becomes one U+FFFD; valid text comes back uncopied.
std::string decode_utf8_lossy(std::string bytes);
bool is_valid_utf8(std::string_view bytes);
size_t utf8_lossy_size(std::string_view bytes);
void append_utf8_lossy(std::string& out, std::string_view bytes);
inline std::string decode_utf8_lossy(std::string_view bytes) { return decode_utf8_lossy(std::string(bytes)); }
inline std::string decode_utf8_lossy(const char* bytes) { return decode_utf8_lossy(std::string(bytes)); }

// A provider's text made plain: its noncharacters (U+FDD0..U+FDEF and the
// last two of every plane), which the interface keeps for its own marks, are
// dropped, and its private-use characters, which draw a face's ornaments or
// the interface's icons, become U+FFFD. The text never grows: the new size
// is returned. Text with neither costs one pass over its bytes.
size_t make_plain_in_place(char* text, size_t size);
// The largest byte of `text`, which tells what UTF-8 leads it may hold. A running maximum is a reduction the
// compiler widens to whole vectors; a running "any" of comparisons is not.
uint8_t highest_byte(std::string_view text);
// `from` copied to `to` (room for from.size() bytes) and made plain there.
size_t copy_plain(char* to, std::string_view from);
// No byte of `text` can begin a noncharacter or a private-use character.
bool is_surely_plain(std::string_view text);
std::string plain_text(std::string_view text);

// Whether `found(c)` holds for a character (c < 0: ill-formed). Bytes below
// `first_lead`, where nothing sought starts, are only compared, so most names
// cost a compare per byte.
template <class Found, class PassedOver>
bool any_utf8_char(std::string_view text, uint8_t first_lead, Found&& found, PassedOver&& passed_over) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(std::min(text.size(), size_t{INT32_MAX}));
  for (int32_t at = 0; at < length;) {
    if (bytes[at] < first_lead) {
      ++at;
      passed_over();
      continue;
    }
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (found(c)) return true;
  }
  return false;
}
template <class Found>
bool any_utf8_char(std::string_view text, uint8_t first_lead, Found&& found) {
  return any_utf8_char(text, first_lead, found, [] {});
}

}  // namespace kerno

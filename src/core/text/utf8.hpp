#pragma once
// Text from outside (playlists, provider answers, player messages) made valid UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace kerno {

// The bytes as UTF-8, each ill-formed part replaced by one U+FFFD. Valid
// text comes back as it is, without a copy.
std::string decode_utf8_lossy(std::string bytes);
// Whether the bytes are UTF-8 already (decode_utf8_lossy would keep them).
bool is_valid_utf8(std::string_view bytes);
// The size of what decode_utf8_lossy gives for the bytes, and appending it
// (bytes cut in the middle of a sequence end in U+FFFD).
size_t utf8_lossy_size(std::string_view bytes);
void append_utf8_lossy(std::string& out, std::string_view bytes);
inline std::string decode_utf8_lossy(std::string_view bytes) { return decode_utf8_lossy(std::string(bytes)); }
inline std::string decode_utf8_lossy(const char* bytes) { return decode_utf8_lossy(std::string(bytes)); }

}  // namespace kerno

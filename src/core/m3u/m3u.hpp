#pragma once
// Extended M3U playlists; an Xtream Codes panel's link is told apart in xtream/xtream_link.hpp.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/records.hpp"
#include "platform/memory.hpp"
#include "text/utf8.hpp"

namespace kerno {

// Longest usable line, trimmed: a longer "#EXTINF" or address line drops its entry, any other reads as a comment.
// A name or address that long would cost several times its size in the catalogue.
inline constexpr size_t kLongestM3uLine = 65'536;

// Never fails: unusable lines are skipped. `text` must be UTF-8 (see decode_utf8_lossy).
// `entries_too_long` receives how many entries a line over kLongestM3uLine dropped, so an empty result can say why.
Catalog parse_m3u(std::string_view text, size_t* entries_too_long = nullptr);
// Ill-formed UTF-8 is replaced here; the input's memory is given back as it is
// read, which keeps the peak of a large playlist low.
Catalog parse_m3u(platform::InputBuffer bytes, size_t* entries_too_long = nullptr);
Catalog parse_m3u_bytes(std::string bytes, size_t* entries_too_long = nullptr);

// For tests: bytes per parallel part (the program's own is 2 MiB, at most 8 parts), so short playlists split
// alike on any machine. SIZE_MAX: one part; 0: the program's own. Set it while no playlist is being read.
void set_m3u_part_bytes(size_t bytes);

}  // namespace kerno

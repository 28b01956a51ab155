#pragma once
// Extended M3U playlists, and links that are really the address of an
// Xtream Codes panel.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/records.hpp"
#include "platform/memory.hpp"
#include "text/utf8.hpp"

namespace kerno {

// Live channels, movies and series of an M3U playlist, with their sections
// built and search names filled. Never fails: lines that cannot be used are
// skipped. `text` must be UTF-8 (see decode_utf8_lossy).
Catalog parse_m3u(std::string_view text);
// The same from a playlist's bytes as read (ill-formed UTF-8 is replaced
// here); the memory of the input is given back as it is read, which keeps the
// peak of a large playlist low.
Catalog parse_m3u(platform::InputBuffer bytes);

// A large playlist is read in parts on several threads (one per 2 MiB, as
// many as there are processors, at most 8). Tests and fuzz targets set a
// part size here, so that short playlists are split too, into as many parts
// whatever the machine (SIZE_MAX: always one part). Set it while no playlist
// is being read; 0 gives back the program's own.
void set_m3u_part_bytes(size_t bytes);

}  // namespace kerno

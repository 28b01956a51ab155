#pragma once
// Extended M3U playlists (a link that is really the address of an Xtream
// Codes panel is told apart in xtream/xtream_link.hpp).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/records.hpp"
#include "platform/memory.hpp"
#include "text/utf8.hpp"

namespace kerno {

// The longest line, white space around it not counted, that can make an
// item: a longer "#EXTINF" line drops its entry with the address line the
// entry would take, a longer address line drops its entry, and any other
// longer line reads as a comment ("#...", "#EXTGRP:" included) or as plain
// words. No playlist needs more, and a name or address that long would cost
// several times its size in the catalogue.
inline constexpr size_t kLongestM3uLine = 65'536;

// Live channels, movies and series of an M3U playlist, with their sections
// built and search names filled. Never fails: lines that cannot be used are
// skipped. `text` must be UTF-8 (see decode_utf8_lossy). `entries_too_long`,
// when given, receives how many entries a line over kLongestM3uLine dropped
// (so that an empty result can say why).
Catalog parse_m3u(std::string_view text, size_t* entries_too_long = nullptr);
// The same from a playlist's bytes as read (ill-formed UTF-8 is replaced
// here); the memory of the input is given back as it is read, which keeps the
// peak of a large playlist low.
Catalog parse_m3u(platform::InputBuffer bytes, size_t* entries_too_long = nullptr);
// The same from a downloaded playlist's body as received.
Catalog parse_m3u_bytes(std::string bytes, size_t* entries_too_long = nullptr);

// A large playlist is read in parts on several threads (one per 2 MiB, as
// many as there are processors, at most 8). Tests and fuzz targets set a
// part size here, so that short playlists are split too, into as many parts
// whatever the machine (SIZE_MAX: always one part). Set it while no playlist
// is being read; 0 gives back the program's own.
void set_m3u_part_bytes(size_t bytes);

}  // namespace kerno

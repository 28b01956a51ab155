#pragma once
// The addresses an answer leads a player to. A player opens them without asking, so a look at a stream reads them
// too: an answer that is a list of addresses may send a player to a local file as surely as a redirect can. Players
// read lists in more forms and spellings than anyone can enumerate (M3U and HLS, PLS, XSPF, ASX; attributes quoted
// or bare, escaped, after any separator; lines ended by any control a reader honours), so the reading here is
// generous: whatever any of those readers could take as an address is taken as one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kerno {

// What the first bytes of an answer, its type and its address say it is. Media: a stream's own bytes (MPEG-TS, MP4,
// Matroska, ...), which no player reads as a list. List: anything else, read whole as a possible list. Undecided:
// too few bytes yet.
enum class AnswerStart : unsigned char { Undecided, Media, List };
// Enough bytes to tell a stream that starts anywhere inside its first MPEG-TS packet.
inline constexpr size_t kAnswerStartBytes = 1024;
// `path`: the answer's address; `whole`: no more bytes will come.
AnswerStart judge_answer_start(std::string_view first_bytes, std::string_view content_type, std::string_view path,
                               bool whole);

// The scheme of an address as a URI reference reads it ("data:" and "C:" included), lower-cased; none for a
// relative reference ("seg1.ts", "/a/b", "//host/a").
std::optional<std::string> reference_scheme(std::string_view reference);

// `reference` made whole against `base` (the playlist's own address): a reference with a scheme stays as it is.
// Dot segments are left for the HTTP client.
std::string resolve_reference(std::string_view base, std::string_view reference);

// Where an address read from a list leads that no player of ours is sent: "file" for a local path (a drive letter,
// a path with backslashes, "file:"), else its scheme when that is not http or https. None for a network address.
std::optional<std::string> foreign_scheme(std::string_view address);

struct PlaylistEntry {
  std::string address;    // resolved
  bool playlist = false;  // a list a player reads in turn (a variant, a rendition, an entry of a plain list)
  std::optional<std::string> foreign;  // where it leads that no player of ours goes (`foreign_scheme`), as written
  bool operator==(const PlaylistEntry&) const = default;
};

// Every address the body names, in order, resolved against `base`: an M3U or HLS list's address lines and its
// tags' URI (and URL, logo, href, src) attributes, a PLS list's FileN entries, an XSPF or ASX list's locations,
// images and href attributes. In an HLS list only variants and renditions are lists; every entry of any other list
// may be one.
std::vector<PlaylistEntry> playlist_entries(std::string_view body, std::string_view base);

}  // namespace kerno

#pragma once
// The addresses an answer leads a player to. A player opens them without asking, so a look at a stream reads them
// too: an answer that is a list of addresses may send a player to a local file as surely as a redirect can. Players
// read lists in more forms and spellings than anyone can enumerate (M3U and HLS, PLS, XSPF, ASX; attributes quoted
// or bare, escaped, after any separator; lines ended by any control a reader honours), so the reading here is
// generous: whatever any of those readers could take as an address is taken as one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kerno {

// What an answer holds, judged as players judge it, from its first KiB after a byte-order mark and an ID3 tag.
// List: a list's marker anywhere in it (#EXTM3U, #EXTINF, [playlist], <?xml, <MPD, <asx, <smil, <playlist ...),
// whatever the type, address or stray bytes say; or text under a list's type or extension. Media: bytes no text has
// (control bytes), or a video or audio type. Page: any other text, which no player plays. Undecided: too few bytes
// yet.
enum class AnswerStart : unsigned char { Undecided, Media, List, Page };
inline constexpr size_t kAnswerStartBytes = 1024;
// `bytes`: the answer so far, from its first; `path`: its address; `whole`: no more bytes will come.
AnswerStart judge_answer_start(std::string_view bytes, std::string_view content_type, std::string_view path,
                               bool whole);

// The scheme of an address as a URI reference reads it ("data:" and "C:" included), lower-cased; none for a
// relative reference ("seg1.ts", "/a/b", "//host/a").
std::optional<std::string> reference_scheme(std::string_view reference);

// `reference` made whole against `base` (the playlist's own address): a reference with a scheme stays as it is.
// Dot segments are left for the HTTP client.
std::string resolve_reference(std::string_view base, std::string_view reference);

// Where an address read from a list leads that no player of ours is sent: "file" for a local path (a drive letter,
// a path with backslashes, "file:"), else its scheme when Kerno's own player doesn't open it over the network
// (`is_network_stream_scheme`). None for a network stream's address or a relative one.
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

// Reads a list as it arrives, as `playlist_entries` reads it whole, without holding it: each piece of about 256 KiB
// is read once it ends at a line break; a line still open, and the end of an XML element a piece may have cut, wait
// for the next. A UTF-16 list is read whole at its end.
class ListScanner {
 public:
  // `every_entry`: all entries, as `playlist_entries` gives them; else only lists and entries that lead away.
  explicit ListScanner(std::string base, bool every_entry = false);
  // The entries these bytes complete.
  std::vector<PlaylistEntry> add(std::string_view bytes);
  // The entries of the rest, once the list has ended.
  std::vector<PlaylistEntry> finish();

 private:
  bool begin(bool whole);
  std::vector<PlaylistEntry> read_piece(size_t end, bool last);

  std::string base_;
  bool every_entry_ = false;
  std::string pending_;   // not yet read
  std::string xml_tail_;  // read once already, read again with what follows
  bool started_ = false;
  bool utf16_ = false;
  bool form_known_ = false;
  uint8_t form_ = 0;
  bool variant_next_ = false;
};

}  // namespace kerno

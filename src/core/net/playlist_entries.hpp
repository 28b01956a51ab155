#pragma once
// The addresses a stream's playlist leads a player to. A player opens them without asking, so a look at a stream
// reads them too: an answer that is a playlist may send a player to a local file as surely as a redirect can.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kerno {

// An answer whose text begins with "#EXTM3U" (after a byte-order mark or blank space): players read it as a list of
// addresses, whatever its type or name claims.
bool looks_like_playlist(std::string_view body);

// The scheme of an address as a URI reference reads it ("data:" and "C:" included), lower-cased; none for a
// relative reference ("seg1.ts", "/a/b", "//host/a").
std::optional<std::string> reference_scheme(std::string_view reference);

// `reference` made whole against `base` (the playlist's own address): a reference with a scheme stays as it is.
// Dot segments are left for the HTTP client.
std::string resolve_reference(std::string_view base, std::string_view reference);

struct PlaylistEntry {
  std::string address;    // resolved
  bool playlist = false;  // a variant's or a rendition's own list, which a player reads in turn
  bool operator==(const PlaylistEntry&) const = default;
};

// Every address line and every URI="…" attribute, in order, resolved against `base`.
std::vector<PlaylistEntry> playlist_entries(std::string_view body, std::string_view base);

}  // namespace kerno

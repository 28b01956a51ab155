#pragma once
// Extended M3U playlists, and links that are really the address of an
// Xtream Codes panel.

#include <optional>
#include <string>
#include <string_view>

#include "model/records.hpp"

namespace kerno {

// The playlist's text as UTF-8: valid text comes back unchanged (without a
// copy); every ill-formed sequence becomes U+FFFD.
std::string decode_utf8_lossy(std::string bytes);

// Live channels, movies and series of an M3U playlist, with their sections
// built and search names filled. Never fails: lines that cannot be used are
// skipped. `text` must be UTF-8 (see decode_utf8_lossy).
Catalog parse_m3u(std::string_view text);

struct XtreamLink {
  std::string server;  // the part before "/get.php" or "/player_api.php", as written
  std::string username;
  std::string password;
  bool operator==(const XtreamLink&) const = default;
};

// A link to "/get.php" or "/player_api.php" whose query holds a username and
// a password; none for anything else.
std::optional<XtreamLink> parse_xtream_link(std::string_view link);

}  // namespace kerno

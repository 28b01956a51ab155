#pragma once
// Links that point at an Xtream Codes server ("get.php" or "player_api.php"
// with the login in the query): a link pasted as an M3U playlist is loaded
// through the Xtream Codes interface when it is one.

#include <optional>
#include <string>
#include <string_view>

namespace kerno {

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

/*
 * Recognises a pasted Xtream Codes link and takes out its server, username and password.
 * parse_xtream_link splits the link at the first '?', requires the path to end in "/get.php" or
 * "/player_api.php", and walks the query's '&'-separated pairs. percent_decode then turns %XX
 * escapes back into bytes, keeping the raw value when the result is not valid UTF-8.
 */
#include "xtream/xtream_link.hpp"

#include "text/text.hpp"
#include "text/utf8.hpp"

namespace kerno {
namespace {

// A -1 tells percent_decode that the '%' starts no escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" that starts no escape stays, and so does a value that would not
// decode to UTF-8, since the login is kept as text.
std::string percent_decode(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    // An escape needs two more characters after the '%'; a '+' is copied as it is and never
    // becomes a space.
    if (value[i] == '%' && i + 2 < value.size()) {
      int high = hex_value(value[i + 1]);
      int low = hex_value(value[i + 2]);
      if (high >= 0 && low >= 0) {
        // Example: "%2B" gives 2*16 + 11 = 43, a '+'.
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(value[i]);
  }
  // One bad sequence, such as a lone "%FF", makes the whole value come back undecoded.
  if (!is_valid_utf8(out)) return std::string(value);
  return out;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::optional<XtreamLink> parse_xtream_link(std::string_view link) {
  link = trim_unicode(link);
  size_t question = link.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view path = link.substr(0, question);
  std::string_view query = link.substr(question + 1);

  XtreamLink result;
  if (ends_with(path, "/get.php")) {
    // 8 is the length of "/get.php"; the 15 below is the length of "/player_api.php".
    result.server = path.substr(0, path.size() - 8);
  } else if (ends_with(path, "/player_api.php")) {
    result.server = path.substr(0, path.size() - 15);
  } else {
    return std::nullopt;
  }

  std::optional<std::string_view> username;
  std::optional<std::string_view> password;
  while (true) {
    size_t amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    size_t equals = piece.find('=');
    // Any piece without '=' rejects the whole link, including an empty query or the empty piece
    // that "&&" or a trailing '&' leaves.
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view key = piece.substr(0, equals);
    // A repeated key keeps its last value; keys other than these two are read and dropped.
    if (key == "username") username = piece.substr(equals + 1);
    if (key == "password") password = piece.substr(equals + 1);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  // Both keys must appear, but an empty value such as "username=" is accepted.
  if (!username || !password) return std::nullopt;
  result.username = percent_decode(*username);
  result.password = percent_decode(*password);
  return result;
}

}  // namespace kerno

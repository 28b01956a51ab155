/*
 * Turns what the user typed into a client login and builds the two kinds of server address from
 * it. xtream_client_new trims the username and password and normalises the server through
 * normalize_server_url. xtream_api_url appends the escaped login, and the action when given, to
 * "/player_api.php". xtream_stream_url joins server, kind, login, id and extension with slashes,
 * leaving the login unescaped.
 */
#include "xtream/xtream.hpp"

#include "net/http.hpp"
#include "text/text.hpp"

namespace kerno {

namespace {

// Erases one copy of the ending at most; the result tells whether it did, and the loop below
// ignores it.
bool remove_suffix(std::string& text, std::string_view ending) {
  if (!text.ends_with(ending)) return false;
  text.erase(text.size() - ending.size());
  return true;
}

}  // namespace

XtreamClient xtream_client_new(std::string_view server, std::string_view username, std::string_view password) {
  return XtreamClient{normalize_server_url(server), std::string(trim_unicode(username)),
                      std::string(trim_unicode(password))};
}

std::string normalize_server_url(std::string_view text) {
  std::string url(trim_unicode(text));
  if (url.find("://") == std::string::npos) url = "http://" + url;
  // Repeated until nothing changes, so an edit that keeps the server is never
  // taken for a new source.
  const size_t host_start = url.find("://") + 3;
  for (bool changed = true; changed;) {
    const size_t before = url.size();
    while (url.size() > host_start && url.back() == '/') url.pop_back();
    url = std::string(trim_unicode(url));
    remove_suffix(url, "/player_api.php");
    remove_suffix(url, "/get.php");
    changed = url.size() != before;
  }
  return url;
}

std::string xtream_api_url(const XtreamClient& client, std::string_view action, std::string_view extra) {
  std::string url = client.server;
  url += "/player_api.php?username=";
  url += url_encode(client.username);
  url += "&password=";
  url += url_encode(client.password);
  if (!action.empty()) {
    url += "&action=";
    url += action;
  }
  url += extra;
  return url;
}

std::string xtream_stream_url(const XtreamClient& client, std::string_view kind, std::string_view id,
                              std::string_view extension) {
  std::string url;
  // The 5 extra bytes are the four '/' separators and the '.' before the extension.
  url.reserve(client.server.size() + kind.size() + client.username.size() + client.password.size() + id.size() +
              extension.size() + 5);
  url += client.server;
  url += '/';
  url += kind;
  url += '/';
  url += client.username;
  url += '/';
  url += client.password;
  url += '/';
  url += id;
  url += '.';
  url += extension;
  return url;
}

}  // namespace kerno

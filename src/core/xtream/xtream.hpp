#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kerno {

struct XtreamClient {
  std::string server;    // normalised base address, e.g. http://host:8080
  std::string username;  // trimmed
  std::string password;  // trimmed

  bool operator==(const XtreamClient&) const = default;
};

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

using CategoryMap = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

XtreamClient xtream_client_new(std::string_view server, std::string_view username, std::string_view password);

// Normalising the result again changes nothing.
std::string normalize_server_url(std::string_view text);

// "{server}/player_api.php?username={}&password={}" (both escaped), then
// "&action={action}" when the action is not empty, then `extra` as given.
std::string xtream_api_url(const XtreamClient& client, std::string_view action, std::string_view extra = {});

// The login not escaped.
std::string xtream_stream_url(const XtreamClient& client, std::string_view kind, std::string_view id,
                              std::string_view extension);

}  // namespace kerno

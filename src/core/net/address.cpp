/*
 * Reads the scheme and host out of address text for labels and checks. url_host cuts the authority
 * out of an address, drops any user info, and rejects what is not a well-formed host.
 * url_host_name, server_name and server_address all build on it, and address_scheme gives the
 * lower-cased scheme.
 */
#include "net/address.hpp"

#include <algorithm>

#include "text/ascii.hpp"
#include "text/text.hpp"

namespace kerno {

namespace {

constexpr std::string_view kNetworkSchemes[] = {"http", "https", "rtmp", "rtmps", "rtsp", "rtsps",
                                                "rtp",  "udp",   "mms",  "mmsh",  "mmst", "srt"};

}  // namespace

bool is_network_stream_scheme(std::string_view scheme) {
  // Exact, case-sensitive match, so a scheme should be lower-cased first, as address_scheme
  // returns it.
  return std::find(std::begin(kNetworkSchemes), std::end(kNetworkSchemes), scheme) != std::end(kNetworkSchemes);
}

bool is_well_formed_host(std::string_view host) {
  // The last colon starts a port only when no ']' follows it, so "[::1]:8080" splits into "[::1]"
  // and "8080", while "[::1]" alone is not split. The port is checked for one to five digits only.
  if (const size_t colon = host.rfind(':');
      colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos) {
    const std::string_view port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5 || !is_ascii_digits(port)) return false;
    host = host.substr(0, colon);
  }
  if (host.empty()) return false;
  if (host.front() == '[') {
    // A bracketed literal needs at least one character inside, and only hex digits, ':' and '.'
    // pass there.
    if (host.size() < 3 || host.back() != ']') return false;
    for (const char c : host.substr(1, host.size() - 2)) {
      const bool hex = is_ascii_digit(c) || (ascii_lower(c) >= 'a' && ascii_lower(c) <= 'f');
      if (!hex && c != ':' && c != '.') return false;
    }
    return true;
  }
  for (const char c : host) {
    const bool allowed = is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
                         c == '%' || static_cast<unsigned char>(c) >= 0x80;
    if (!allowed) return false;
  }
  return true;
}

std::string url_host(std::string_view text) {
  // Without "://", the text is read as starting at the authority.
  if (auto scheme = text.find("://"); scheme != std::string_view::npos) text.remove_prefix(scheme + 3);
  std::string_view authority = text.substr(0, text.find_first_of("/?#\\"));
  // "user:password@" is not part of the host, and a label must never show a password.
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // A bare trailing colon is dropped, so "tv.example:" still counts as a host.
  if (authority.ends_with(':')) authority.remove_suffix(1);
  // Not a host: a password with an unescaped "/" or a space in it, say.
  if (!authority.empty() && !is_well_formed_host(authority)) return "\xE2\x80\xA6";
  return std::string(authority);
}

std::string url_host_name(std::string_view text) {
  std::string host = url_host(text);
  // An IPv6 address has colons of its own inside its brackets.
  const size_t after = host.starts_with('[') ? host.find(']') : 0;
  if (after != std::string::npos) host.resize(std::min(host.size(), host.find(':', after)));
  return host;
}

std::optional<std::string> address_scheme(std::string_view address) {
  const size_t end = address.find("://");
  // A scheme needs at least one character before "://".
  if (end == std::string_view::npos || end == 0) return std::nullopt;
  const std::string_view scheme = address.substr(0, end);
  if (!is_ascii_letter(scheme[0])) return std::nullopt;
  for (const char c : scheme) {
    if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  return ascii_lowercase(scheme);
}

std::string server_address(std::string_view address) {
  const std::optional<std::string> scheme = address_scheme(address);
  return (scheme ? *scheme + "://" : std::string()) + server_name(address);
}

std::string server_name(std::string_view address) {
  const std::string host = url_host(address);
  // Falls back to server_as_typed when url_host finds no host or returns its malformed-host
  // placeholder.
  return host.empty() || host == "\xE2\x80\xA6" ? server_as_typed(address) : host;
}

}  // namespace kerno

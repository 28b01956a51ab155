#include "net/address.hpp"

#include "catalog/sections.hpp"
#include "text/ascii.hpp"
#include "text/text.hpp"

namespace kerno {

namespace {

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<std::string> address_scheme(std::string_view address) {
  const size_t end = address.find("://");
  if (end == std::string_view::npos || end == 0) return std::nullopt;
  const std::string_view scheme = address.substr(0, end);
  if (!ascii_letter(scheme[0])) return std::nullopt;
  for (const char c : scheme) {
    if (!ascii_letter(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  std::string lower;
  for (const char c : scheme) lower += ascii_lower(c);
  return lower;
}

std::string server_address(std::string_view address) {
  const std::optional<std::string> scheme = address_scheme(address);
  const std::string host = url_host(address);
  return (scheme ? *scheme + "://" : std::string()) +
         (host.empty() || host == "\xE2\x80\xA6" ? server_as_typed(address) : host);
}

}  // namespace kerno

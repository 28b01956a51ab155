#include "app/presentable.hpp"

#include "net/address.hpp"
#include "text/ascii.hpp"

namespace kerno {

namespace {

constexpr std::string_view kMaskedRest = "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";

bool scheme_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_ascii_digit(c) || c == '+' || c == '-' || c == '.';
}

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string presentable_text(std::string_view text) {
  std::string out;
  size_t copied = 0;
  for (size_t mark = text.find("://"); mark != std::string_view::npos; mark = text.find("://", copied)) {
    size_t start = mark;
    while (start > copied && scheme_character(text[start - 1])) --start;
    while (start < mark && !ascii_letter(text[start])) ++start;
    size_t end = mark + 3;
    while (end < text.size() && !is_ascii_space(text[end])) ++end;
    if (end == mark + 3) {  // a scheme named alone: "file:// addresses"
      out.append(text.substr(copied, end - copied));
      copied = end;
      continue;
    }
    std::string_view address = text.substr(start, end - start);
    // Sentence punctuation after an address that is its server alone stays.
    std::string_view after;
    if (address.find_first_of("/?#\\", mark + 3 - start) == std::string_view::npos) {
      size_t kept = address.size();
      while (kept > mark + 3 - start && std::string_view(")]},.;:!?'\"").find(address[kept - 1]) != std::string_view::npos)
        --kept;
      after = address.substr(kept);
      address = address.substr(0, kept);
    }
    out.append(text.substr(copied, start - copied));
    out += server_address(address);
    out.append(after);
    copied = end;
  }
  out.append(text.substr(copied));
  return out;
}

bool link_may_hold_login(std::string_view link) {
  // Public lists are mostly named so; a password or a token is rarely a short
  // name with few digits. A link that only looks like one is masked: showing
  // it costs the user a click.
  constexpr size_t kLongestName = 40;
  constexpr int kMostDigits = 4;
  const std::string server = server_address(link);
  if (!link.starts_with(server)) return true;  // user info, or a host read otherwise
  std::string_view file = link.substr(server.size());
  if (file.empty() || file == "/") return false;
  if (!file.starts_with('/')) return true;
  file.remove_prefix(1);
  if (file.size() > kLongestName) return true;
  if (ends_with_ignoring_ascii_case(file, ".m3u8")) file.remove_suffix(5);
  else if (ends_with_ignoring_ascii_case(file, ".m3u")) file.remove_suffix(4);
  else return true;
  int digits = 0;
  for (const char c : file) {
    if (is_ascii_digit(c)) ++digits;
    else if (!is_ascii_letter(c) && c != '-' && c != '_' && c != '.') return true;
  }
  return digits > kMostDigits;
}

std::string masked_link(std::string_view link) {
  if (!link_may_hold_login(link)) return std::string(link);
  return server_address(link) + "/" + std::string(kMaskedRest);
}

}  // namespace kerno

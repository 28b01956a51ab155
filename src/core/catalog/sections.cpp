#include "catalog/sections.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "text/ascii.hpp"
#include "text/text.hpp"
#include "text/utf8.hpp"

namespace kerno {

Section build_section(std::vector<Item> items, const std::vector<std::string>& categories,
                      std::vector<SharedText> text) {
  std::unordered_map<std::string_view, uint64_t> counts;
  std::vector<std::string_view> first_seen;
  for (const auto& item : items) {
    auto [slot, inserted] = counts.try_emplace(item.group(), 0);
    if (inserted) first_seen.push_back(item.group());
    ++slot->second;
  }

  Section section;
  std::unordered_set<std::string_view> taken;
  for (const auto& provided : categories) {
    // Items' groups are written plain (model/records.cpp): so is the name they are found by.
    std::string category = plain_text(provided);
    const auto counted = counts.find(category);
    if (counted == counts.end()) continue;
    section.groups.push_back(std::move(category));
    taken.insert(counted->first);
  }
  for (std::string_view group : first_seen) {
    if (taken.insert(group).second) section.groups.emplace_back(group);
  }
  section.counts.reserve(section.groups.size());
  for (const auto& group : section.groups) section.counts.push_back(counts.at(group));
  section.items = std::move(items);
  section.text = std::move(text);
  return section;
}

bool is_well_formed_host(std::string_view host) {
  if (const size_t colon = host.rfind(':');
      colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos) {
    const std::string_view port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5 || !is_ascii_digits(port)) return false;
    host = host.substr(0, colon);
  }
  if (host.empty()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    for (const char c : host.substr(1, host.size() - 2)) {
      const bool hex = is_ascii_digit(c) || (ascii_lower(c) >= 'a' && ascii_lower(c) <= 'f');
      if (!hex && c != ':' && c != '.') return false;
    }
    return true;
  }
  for (const char c : host) {
    const bool allowed = letter(c) || is_ascii_digit(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%' ||
                         static_cast<unsigned char>(c) >= 0x80;
    if (!allowed) return false;
  }
  return true;
}

std::string url_host(std::string_view text) {
  if (auto scheme = text.find("://"); scheme != std::string_view::npos) text.remove_prefix(scheme + 3);
  std::string_view authority = text.substr(0, text.find_first_of("/?#\\"));
  // "user:password@" is not part of the host, and a label must never show a password.
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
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

std::string source_label(const Source& source) {
  if (const auto* xtream = std::get_if<XtreamSource>(&source)) {
    return xtream->username + " @ " + url_host(xtream->server);
  }
  if (const auto* link = std::get_if<M3uUrlSource>(&source)) return url_host(link->url);
  return std::get<M3uFileSource>(source).path;
}

}  // namespace kerno

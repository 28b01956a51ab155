#include "net/playlist_entries.hpp"

#include "text/ascii.hpp"

namespace kerno {

namespace {

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool starts_with_ignoring_case(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && equals_ignoring_ascii_case(text.substr(0, start.size()), start);
}

// The value of URI="…" in a tag line, when it has one.
std::optional<std::string_view> uri_attribute(std::string_view line) {
  for (size_t at = line.find("URI=\""); at != std::string_view::npos; at = line.find("URI=\"", at + 1)) {
    // An attribute name starts the list (after ':') or follows a comma: "XURI=" is another attribute.
    if (at > 0 && line[at - 1] != ':' && line[at - 1] != ',') continue;
    const size_t start = at + 5;
    const size_t end = line.find('"', start);
    if (end == std::string_view::npos) return line.substr(start);
    return line.substr(start, end - start);
  }
  return std::nullopt;
}

}  // namespace

bool looks_like_playlist(std::string_view body) {
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  return starts_with_ignoring_case(trim_ascii(body), "#EXTM3U");
}

std::optional<std::string> reference_scheme(std::string_view reference) {
  reference = trim_ascii(reference);
  const size_t colon = reference.find(':');
  if (colon == std::string_view::npos || colon == 0 || !ascii_letter(reference[0])) return std::nullopt;
  std::string scheme;
  for (const char c : reference.substr(0, colon)) {
    if (!ascii_letter(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    scheme += ascii_lower(c);
  }
  return scheme;
}

std::string resolve_reference(std::string_view base, std::string_view reference) {
  reference = trim_ascii(reference);
  if (reference_scheme(reference)) return std::string(reference);
  const size_t scheme_end = base.find("://");
  if (scheme_end == std::string_view::npos) return std::string(reference);
  if (reference.starts_with("//")) return std::string(base.substr(0, scheme_end + 1)) + std::string(reference);
  const size_t authority = scheme_end + 3;
  const size_t path = std::min(base.size(), base.find_first_of("/?#", authority));
  if (reference.starts_with('/')) return std::string(base.substr(0, path)) + std::string(reference);
  const std::string_view before_query = base.substr(0, std::min(base.size(), base.find_first_of("?#", path)));
  if (reference.empty() || reference.starts_with('?') || reference.starts_with('#')) {
    return std::string(before_query) + std::string(reference);
  }
  const size_t slash = before_query.rfind('/');
  const std::string folder =
      slash == std::string_view::npos || slash < path ? std::string(base.substr(0, path)) + "/"
                                                      : std::string(before_query.substr(0, slash + 1));
  return folder + std::string(reference);
}

std::vector<PlaylistEntry> playlist_entries(std::string_view body, std::string_view base) {
  std::vector<PlaylistEntry> entries;
  bool variant_next = false;  // the address line after #EXT-X-STREAM-INF is a variant's list
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  while (!body.empty()) {
    const size_t end = body.find_first_of("\r\n");
    const std::string_view line = trim_ascii(body.substr(0, end));
    body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
    if (line.empty()) continue;
    if (line.starts_with('#')) {
      if (starts_with_ignoring_case(line, "#EXT-X-STREAM-INF")) variant_next = true;
      if (const std::optional<std::string_view> uri = uri_attribute(line)) {
        const bool list = starts_with_ignoring_case(line, "#EXT-X-MEDIA") ||
                          starts_with_ignoring_case(line, "#EXT-X-I-FRAME-STREAM-INF");
        entries.push_back({resolve_reference(base, *uri), list});
      }
      continue;
    }
    entries.push_back({resolve_reference(base, line), variant_next});
    variant_next = false;
  }
  return entries;
}

}  // namespace kerno

#include "net/playlist_entries.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "text/ascii.hpp"

namespace kerno {

namespace {

uint8_t byte_at(std::string_view bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

// ---- Streams by their first bytes

bool names_a_list(std::string_view type, std::string_view path) {
  for (const std::string_view kind : {"mpegurl", "scpls", "xspf", "x-ms-asx", "x-ms-wax", "x-ms-wvx", "text/", "xml",
                                      "html", "json"}) {
    if (contains_ignoring_ascii_case(type, kind)) return true;
  }
  for (const std::string_view extension : {".m3u", ".m3u8", ".pls", ".xspf", ".asx", ".wax", ".wvx"}) {
    if (ends_with_ignoring_ascii_case(path, extension)) return true;
  }
  return false;
}

bool starts_with_bytes(std::string_view bytes, size_t at, std::string_view signature) {
  return bytes.size() >= at + signature.size() && bytes.substr(at, signature.size()) == signature;
}

// Containers a player recognises by their opening bytes, never as a list.
bool media_signature(std::string_view bytes) {
  using namespace std::string_view_literals;
  static constexpr std::array kAtStart = {
      "\x1A\x45\xDF\xA3"sv,                  // Matroska, WebM
      "FLV\x01"sv,                           // Flash video
      "OggS"sv,                              // Ogg
      "RIFF"sv,                              // AVI, WAV
      "fLaC"sv,                              // FLAC
      "ID3"sv,                               // MP3 with tags
      "\x30\x26\xB2\x75\x8E\x66\xCF\x11"sv,  // ASF
      "\x00\x00\x01\xBA"sv,                  // MPEG program stream
      "\x00\x00\x01\xB3"sv,                  // MPEG video
      "\x0B\x77"sv,                          // AC-3
  };
  for (const std::string_view signature : kAtStart) {
    if (starts_with_bytes(bytes, 0, signature)) return true;
  }
  // ISO base media (MP4, fragmented MP4, QuickTime): a box size, then its type.
  for (const std::string_view box : {"ftyp"sv, "styp"sv, "moov"sv, "moof"sv, "mdat"sv, "free"sv, "skip"sv, "wide"sv,
                                     "sidx"sv, "pnot"sv}) {
    if (starts_with_bytes(bytes, 4, box)) return true;
  }
  // MPEG audio and ADTS AAC frames: eleven set sync bits.
  if (bytes.size() >= 2 && byte_at(bytes, 0) == 0xFF && (byte_at(bytes, 1) & 0xE0) == 0xE0) return true;
  return false;
}

constexpr size_t kTsPacket = 188;

// Three sync bytes a packet apart, from anywhere in the first packet: a stream may start mid-packet.
bool transport_stream(std::string_view bytes) {
  for (size_t at = 0; at < kTsPacket && at + 2 * kTsPacket < bytes.size(); ++at) {
    if (byte_at(bytes, at) == 0x47 && byte_at(bytes, at + kTsPacket) == 0x47 &&
        byte_at(bytes, at + 2 * kTsPacket) == 0x47) {
      return true;
    }
  }
  // 192-byte packets (M2TS): a four-byte time code before each.
  return bytes.size() > 4 + 2 * 192 && byte_at(bytes, 4) == 0x47 && byte_at(bytes, 196) == 0x47 &&
         byte_at(bytes, 388) == 0x47;
}

// No list reader takes a first byte that is a control character or can't start UTF-8 text.
bool binary_start(uint8_t first) {
  return first < 0x09 || (first >= 0x0E && first < 0x20) || first == 0x7F || first == 0xC0 || first == 0xC1 ||
         first >= 0xF5;
}

// ---- Lists

// Every reader splits lines at one of these; a reader that honours fewer only sees longer lines.
bool line_break(char c) { return c == '\n' || c == '\r' || c == '\0' || c == '\v' || c == '\f'; }

// A UTF-16 list read as the ASCII it spells: addresses are ASCII, whatever else is '?'.
std::string from_utf16(std::string_view body, bool little_endian) {
  std::string out;
  out.reserve(body.size() / 2);
  for (size_t at = 0; at + 1 < body.size(); at += 2) {
    const uint8_t low = byte_at(body, little_endian ? at : at + 1);
    const uint8_t high = byte_at(body, little_endian ? at + 1 : at);
    out += high == 0 && low < 0x80 ? static_cast<char>(low) : '?';
  }
  return out;
}

std::string without_backslashes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != '\\') out += c;
  }
  return out;
}

enum class Form : uint8_t { Lines, Hls, Pls, Xml };

struct Reading {
  std::string_view base;
  std::vector<PlaylistEntry> entries;

  void add(std::string_view reference, bool list) {
    reference = trim_ascii(reference);
    if (reference.empty()) return;
    PlaylistEntry entry;
    entry.address = resolve_reference(base, reference);
    entry.playlist = list;
    entry.foreign = foreign_scheme(reference);
    if (!entry.foreign) entry.foreign = foreign_scheme(entry.address);
    entries.push_back(std::move(entry));
  }
};

// An attribute whose value a reader takes as an address.
bool address_attribute(std::string_view name) {
  name = trim_ascii(name);
  // "-1 tvg-logo" in an #EXTINF line: the last word is the name.
  if (const size_t space = name.find_last_of(" \t"); space != std::string_view::npos) name.remove_prefix(space + 1);
  for (const std::string_view end : {"uri", "url", "logo", "href", "src"}) {
    if (ends_with_ignoring_ascii_case(name, end)) return true;
  }
  return false;
}

// name=value pairs as the most lenient reader splits them: separators are commas and blank space, a quoted value
// takes backslash escapes, a bare one ends at a comma or blank space.
template <class OnValue>
void read_attributes(std::string_view list, OnValue on_value) {
  size_t at = 0;
  while (at < list.size()) {
    while (at < list.size() && (is_ascii_space(list[at]) || list[at] == ',')) ++at;
    const size_t equals = list.find('=', at);
    if (at >= list.size() || equals == std::string_view::npos) return;
    const std::string_view name = list.substr(at, equals - at);
    at = equals + 1;
    std::string value;
    if (at < list.size() && list[at] == '"') {
      for (++at; at < list.size() && list[at] != '"'; ++at) {
        if (list[at] == '\\' && at + 1 < list.size()) ++at;
        value += list[at];
      }
      if (at < list.size()) ++at;
    } else {
      for (; at < list.size() && !is_ascii_space(list[at]) && list[at] != ','; ++at) value += list[at];
    }
    on_value(name, value);
  }
}

std::optional<std::string_view> pls_entry(std::string_view line) {
  if (!starts_with_ignoring_ascii_case(line, "file")) return std::nullopt;
  size_t at = 4;
  while (at < line.size() && is_ascii_digit(line[at])) ++at;
  while (at < line.size() && is_ascii_space(line[at])) ++at;
  if (at >= line.size() || line[at] != '=') return std::nullopt;
  return line.substr(at + 1);
}

void read_lines(std::string_view body, Form form, Reading& reading) {
  bool variant_next = false;  // the address line after #EXT-X-STREAM-INF is a variant's list
  while (!body.empty()) {
    size_t end = 0;
    while (end < body.size() && !line_break(body[end])) ++end;
    const std::string_view line = trim_ascii(body.substr(0, end));
    body.remove_prefix(end == body.size() ? end : end + 1);
    if (line.empty()) continue;
    if (line.starts_with('#')) {
      const size_t colon = line.find(':');
      const std::string_view tag = line.substr(0, colon);
      if (equals_ignoring_ascii_case(tag, "#EXT-X-STREAM-INF")) variant_next = true;
      if (colon == std::string_view::npos) continue;
      const std::string_view value = line.substr(colon + 1);
      if (equals_ignoring_ascii_case(tag, "#EXTIMG") || equals_ignoring_ascii_case(tag, "#EXTALBUMARTURL")) {
        reading.add(value, false);
        continue;
      }
      const bool names_list = equals_ignoring_ascii_case(tag, "#EXT-X-MEDIA") ||
                              equals_ignoring_ascii_case(tag, "#EXT-X-I-FRAME-STREAM-INF") ||
                              equals_ignoring_ascii_case(tag, "#EXT-X-RENDITION-REPORT");
      read_attributes(value, [&](std::string_view name, const std::string& address) {
        if (!address_attribute(name)) return;
        const bool uri = ends_with_ignoring_ascii_case(trim_ascii(name), "uri");
        reading.add(address, form == Form::Hls && names_list && uri);
      });
      continue;
    }
    if (const std::optional<std::string_view> file = pls_entry(line)) {
      reading.add(*file, form == Form::Pls || form == Form::Lines);
      continue;
    }
    if (form == Form::Pls || form == Form::Xml) {
      // Not this form's entries, but a reader that takes the body as plain lines would open them.
      reading.add(line, false);
      continue;
    }
    reading.add(line, form == Form::Lines || variant_next);
    variant_next = false;
  }
}

// ---- XML (XSPF, ASX)

std::string decode_entities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    const size_t end = text[at] == '&' ? text.find(';', at) : std::string_view::npos;
    if (end == std::string_view::npos || end - at > 12) {
      out += text[at];
      continue;
    }
    const std::string_view name = text.substr(at + 1, end - at - 1);
    std::optional<uint64_t> code;
    if (name.starts_with("#x") || name.starts_with("#X")) {
      uint64_t value = 0;
      const auto [stop, error] = std::from_chars(name.data() + 2, name.data() + name.size(), value, 16);
      if (error == std::errc() && stop == name.data() + name.size()) code = value;
    } else if (name.starts_with('#')) {
      code = parse_unsigned_decimal(name.substr(1));
    }
    if (code) {
      out += *code < 0x80 ? static_cast<char>(*code) : '?';
    } else if (name == "amp") {
      out += '&';
    } else if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else {
      out += text[at];
      continue;
    }
    at = end;
  }
  return out;
}

std::string_view local_name(std::string_view name) {
  const size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// A tag's text up to the next tag, CDATA sections read as text.
std::string element_text(std::string_view body, size_t at) {
  std::string text;
  while (at < body.size()) {
    if (body.substr(at).starts_with("<![CDATA[")) {
      const size_t end = body.find("]]>", at + 9);
      text += body.substr(at + 9, (end == std::string_view::npos ? body.size() : end) - at - 9);
      if (end == std::string_view::npos) break;
      at = end + 3;
      continue;
    }
    const size_t next = body.find('<', at);
    text += body.substr(at, (next == std::string_view::npos ? body.size() : next) - at);
    if (next == std::string_view::npos || !body.substr(next).starts_with("<![CDATA[")) break;
    at = next;
  }
  return decode_entities(text);
}

void read_xml(std::string_view body, bool xml_form, Reading& reading) {
  for (size_t at = body.find('<'); at != std::string_view::npos; at = body.find('<', at + 1)) {
    const std::string_view rest = body.substr(at);
    if (rest.starts_with("<!--")) {
      const size_t end = body.find("-->", at + 4);
      if (end == std::string_view::npos) return;
      at = end + 2;
      continue;
    }
    if (rest.starts_with("</") || rest.starts_with("<?") || rest.starts_with("<!")) continue;
    size_t name_end = at + 1;
    while (name_end < body.size() && !is_ascii_space(body[name_end]) && body[name_end] != '>' &&
           body[name_end] != '/') {
      ++name_end;
    }
    const std::string element = ascii_lowercase(local_name(body.substr(at + 1, name_end - at - 1)));
    size_t tag_end = body.find('>', name_end);
    if (tag_end == std::string_view::npos) tag_end = body.size();
    const bool reference = element == "ref" || element == "entryref";
    // Attributes: name = "value", 'value' or a bare value.
    for (size_t pos = name_end; pos < tag_end;) {
      while (pos < tag_end && (is_ascii_space(body[pos]) || body[pos] == '/')) ++pos;
      const size_t equals = body.find('=', pos);
      if (pos >= tag_end || equals == std::string_view::npos || equals >= tag_end) break;
      const std::string_view name = trim_ascii(body.substr(pos, equals - pos));
      pos = equals + 1;
      while (pos < tag_end && is_ascii_space(body[pos])) ++pos;
      size_t value_start = pos;
      size_t value_end;
      if (pos < tag_end && (body[pos] == '"' || body[pos] == '\'')) {
        value_start = pos + 1;
        value_end = body.find(body[pos], value_start);
        if (value_end == std::string_view::npos || value_end > tag_end) value_end = tag_end;
        pos = std::min(tag_end, value_end + 1);
      } else {
        while (pos < tag_end && !is_ascii_space(body[pos])) ++pos;
        value_end = pos;
      }
      if (address_attribute(local_name(name))) {
        reading.add(decode_entities(body.substr(value_start, value_end - value_start)), xml_form && reference);
      }
    }
    if (element == "location" || element == "image" || element == "ref") {
      if (tag_end < body.size() && body[tag_end - 1] != '/') {
        reading.add(element_text(body, tag_end + 1), xml_form && element == "location");
      }
    }
    at = tag_end == body.size() ? tag_end - 1 : tag_end;
  }
}

Form form_of(std::string_view text) {
  text = trim_ascii(text);
  if (text.starts_with('<')) return Form::Xml;
  if (text.starts_with('[')) return Form::Pls;
  for (size_t at = text.find("#EXT-X-"); at != std::string_view::npos; at = text.find("#EXT-X-", at + 1)) {
    if (at == 0 || line_break(text[at - 1]) || is_ascii_space(text[at - 1])) return Form::Hls;
  }
  return Form::Lines;
}

}  // namespace

AnswerStart judge_answer_start(std::string_view first_bytes, std::string_view content_type, std::string_view path,
                               bool whole) {
  if (names_a_list(content_type, path)) return AnswerStart::List;
  const std::string_view bytes = first_bytes;
  if (bytes.empty()) return whole ? AnswerStart::List : AnswerStart::Undecided;
  // A byte-order mark: text.
  if (bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    return AnswerStart::List;
  }
  if (bytes.size() < 12 && !whole) return AnswerStart::Undecided;
  if (media_signature(bytes) || transport_stream(bytes)) return AnswerStart::Media;
  if (bytes.size() <= 3 * kTsPacket + 4 && !whole) return AnswerStart::Undecided;
  const bool media_type = starts_with_ignoring_ascii_case(content_type, "video/") ||
                          starts_with_ignoring_ascii_case(content_type, "audio/") ||
                          starts_with_ignoring_ascii_case(content_type, "application/octet-stream");
  if (media_type && binary_start(byte_at(bytes, 0))) return AnswerStart::Media;
  if (bytes.size() >= kAnswerStartBytes || whole) return AnswerStart::List;
  return AnswerStart::Undecided;
}

std::optional<std::string> reference_scheme(std::string_view reference) {
  reference = trim_ascii(reference);
  const size_t colon = reference.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_ascii_letter(reference[0])) return std::nullopt;
  std::string scheme;
  for (const char c : reference.substr(0, colon)) {
    if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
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

std::optional<std::string> foreign_scheme(std::string_view address) {
  address = trim_ascii(address);
  // "\\server\share\a.ts" and "\a.ts" are paths to a player on Windows.
  if (address.starts_with('\\')) return std::string("file");
  // A reader that unescapes "fi\le:" reads "file:".
  for (const std::optional<std::string>& scheme :
       {reference_scheme(address), reference_scheme(without_backslashes(address))}) {
    if (!scheme) continue;
    if (scheme->size() == 1) return std::string("file");  // a drive letter
    if (*scheme != "http" && *scheme != "https") return scheme;
  }
  return std::nullopt;
}

std::vector<PlaylistEntry> playlist_entries(std::string_view body, std::string_view base) {
  std::string converted;
  if (body.starts_with("\xFF\xFE") || body.starts_with("\xFE\xFF")) {
    converted = from_utf16(body.substr(2), body.starts_with("\xFF\xFE"));
    body = converted;
  }
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  Reading reading{base, {}};
  const Form form = form_of(body);
  // Every reader over every body: a player that takes it in another form than it looks must find nothing either.
  read_lines(body, form, reading);
  read_xml(body, form == Form::Xml, reading);
  return std::move(reading.entries);
}

}  // namespace kerno

#include "net/playlist_entries.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "net/address.hpp"
#include "text/ascii.hpp"

namespace kerno {

namespace {

uint8_t byte_at(std::string_view bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

// ---- Streams by their first bytes

// Types under which players read an answer as a list of addresses.
bool names_a_list(std::string_view type, std::string_view path) {
  for (const std::string_view kind : {"mpegurl", "scpls", "xspf", "x-ms-asx", "x-ms-wax", "x-ms-wvx", "dash+xml",
                                      "smil", "xml"}) {
    if (contains_ignoring_ascii_case(type, kind)) return true;
  }
  for (const std::string_view extension : {".m3u", ".m3u8", ".pls", ".xspf", ".asx", ".wax", ".wvx", ".mpd"}) {
    if (ends_with_ignoring_ascii_case(path, extension)) return true;
  }
  return false;
}

// What a list of any form a player reads opens with; a reader finds it wherever stray bytes put it.
bool has_list_marker(std::string_view text) {
  for (const std::string_view marker : {"#EXTM3U", "#EXTINF", "#EXT-X-", "[playlist]", "[reference]", "<?xml", "<MPD",
                                        "<asx", "<smil", "<playlist"}) {
    if (contains_ignoring_ascii_case(text, marker)) return true;
  }
  return false;
}

// Bytes no text has: a stream's own.
bool has_control_byte(std::string_view bytes) {
  for (const char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x09 || (b >= 0x0E && b < 0x20) || b == 0x7F) return true;
  }
  return false;
}

bool media_type(std::string_view type) {
  return starts_with_ignoring_ascii_case(trim_ascii(type), "video/") ||
         starts_with_ignoring_ascii_case(trim_ascii(type), "audio/");
}

constexpr size_t kId3HeaderBytes = 10;

// The length of an ID3v2 tag at the start, header and footer included; none when the bytes hold no such tag.
std::optional<size_t> id3_tag_length(std::string_view bytes) {
  if (bytes.size() < kId3HeaderBytes || !bytes.starts_with("ID3")) return std::nullopt;
  size_t size = 0;
  for (size_t at = 6; at < kId3HeaderBytes; ++at) {
    if (byte_at(bytes, at) >= 0x80) return std::nullopt;  // not a tag's seven-bit size
    size = size << 7 | byte_at(bytes, at);
  }
  const bool footer = (byte_at(bytes, 5) & 0x10) != 0;
  return kId3HeaderBytes + size + (footer ? kId3HeaderBytes : 0);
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
  Form form = Form::Lines;
  bool variant_next = false;  // the address line after #EXT-X-STREAM-INF is a variant's list

  bool every_entry = true;  // else only lists and entries that lead away

  void add(std::string_view reference, bool list) {
    reference = trim_ascii(reference);
    if (reference.empty()) return;
    // Made whole against an http or https list, a reference without a scheme stays on the network.
    if (!every_entry && !list && !foreign_scheme(reference)) return;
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
  // A DASH manifest's segment templates and lists.
  for (const std::string_view whole : {"media", "initialization", "index"}) {
    if (equals_ignoring_ascii_case(name, whole)) return true;
  }
  return false;
}

// Where an #EXTINF line's title begins: its first comma outside quotes. Attributes stand before it; a title that
// reads like one is a title.
size_t extinf_title_start(std::string_view value) {
  bool quoted = false;
  for (size_t at = 0; at < value.size(); ++at) {
    if (quoted && value[at] == '\\') {
      ++at;
    } else if (value[at] == '"') {
      quoted = !quoted;
    } else if (value[at] == ',' && !quoted) {
      return at;
    }
  }
  return value.size();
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

void read_lines(std::string_view body, Reading& reading) {
  const Form form = reading.form;
  bool& variant_next = reading.variant_next;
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
      std::string_view value = line.substr(colon + 1);
      if (equals_ignoring_ascii_case(tag, "#EXTINF")) value = value.substr(0, extinf_title_start(value));
      if (equals_ignoring_ascii_case(tag, "#EXTIMG") || equals_ignoring_ascii_case(tag, "#EXTALBUMARTURL")) {
        reading.add(value, false);
        continue;
      }
      // I-frame lists and rendition reports are read only for trick play and low-latency reloads: judged by their
      // address alone.
      const bool names_list = equals_ignoring_ascii_case(tag, "#EXT-X-MEDIA");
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
    if (element == "location" || element == "image" || element == "ref" || element == "baseurl") {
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

AnswerStart judge_answer_start(std::string_view bytes, std::string_view content_type, std::string_view path,
                               bool whole) {
  const std::string_view raw = bytes;
  std::string converted;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    // UTF-16 text: its markers read as the ASCII they spell.
    const size_t wanted = 2 * kAnswerStartBytes;
    if (bytes.size() < wanted + 2 && !whole) return AnswerStart::Undecided;
    converted = from_utf16(bytes.substr(2, wanted), bytes.starts_with("\xFF\xFE"));
    bytes = converted;
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
  }
  // A player skips an ID3 tag before it looks at what follows. (Fewer bytes than a mark, a tag's header or a KiB
  // leave the answer undecided below.)
  if (const std::optional<size_t> tag = id3_tag_length(bytes)) {
    if (bytes.size() < *tag + kAnswerStartBytes && !whole) return AnswerStart::Undecided;
    bytes.remove_prefix(std::min(*tag, bytes.size()));
  }
  const std::string_view first = bytes.substr(0, kAnswerStartBytes);
  if (first.size() < kAnswerStartBytes && !whole) return AnswerStart::Undecided;
  if (has_list_marker(first) || has_list_marker(raw.substr(0, kAnswerStartBytes))) return AnswerStart::List;
  if (has_control_byte(first)) return AnswerStart::Media;
  if (media_type(content_type) && !names_a_list(content_type, "")) return AnswerStart::Media;
  if (names_a_list(content_type, path)) return AnswerStart::List;
  return AnswerStart::Page;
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
  const bool escaped = address.find('\\') != std::string_view::npos;
  for (const std::optional<std::string>& scheme :
       {reference_scheme(address), escaped ? reference_scheme(without_backslashes(address)) : std::nullopt}) {
    if (!scheme) continue;
    if (scheme->size() == 1) return std::string("file");  // a drive letter
    if (!is_network_stream_scheme(*scheme)) return scheme;
  }
  return std::nullopt;
}

namespace {

// A list is read in pieces of about this size, each ending at a line break.
constexpr size_t kScanPiece = size_t{256} << 10;
// What the XML reader reads again of the piece before: an element cut where a piece ends is whole in the next one.
constexpr size_t kXmlOverlap = size_t{64} << 10;

bool names_hls_tag(std::string_view text) {
  for (size_t at = text.find("#EXT-X-"); at != std::string_view::npos; at = text.find("#EXT-X-", at + 1)) {
    if (at == 0 || line_break(text[at - 1]) || is_ascii_space(text[at - 1])) return true;
  }
  return false;
}

}  // namespace

ListScanner::ListScanner(std::string base, bool every_entry) : base_(std::move(base)), every_entry_(every_entry) {}

std::vector<PlaylistEntry> ListScanner::add(std::string_view bytes) {
  pending_.append(bytes);
  if (!started_ && !begin(false)) return {};
  if (utf16_ || pending_.size() < kScanPiece) return {};
  size_t end = pending_.size();
  while (end > 0 && !line_break(pending_[end - 1])) --end;
  if (end == 0) return {};  // one line so far: it is read once it ends
  return read_piece(end, false);
}

std::vector<PlaylistEntry> ListScanner::finish() {
  if (!started_) begin(true);
  if (utf16_) {
    std::string text = from_utf16(std::string_view(pending_).substr(2), pending_.starts_with("\xFF\xFE"));
    pending_ = std::move(text);
  }
  return read_piece(pending_.size(), true);
}

bool ListScanner::begin(bool whole) {
  // A byte-order mark is told from its first three bytes.
  if (pending_.size() < 3 && !whole) return false;
  started_ = true;
  utf16_ = pending_.starts_with("\xFF\xFE") || pending_.starts_with("\xFE\xFF");
  if (pending_.starts_with("\xEF\xBB\xBF")) pending_.erase(0, 3);
  return true;
}

std::vector<PlaylistEntry> ListScanner::read_piece(size_t end, bool last) {
  const std::string_view piece = std::string_view(pending_).substr(0, end);
  Reading reading{base_, {}};
  reading.every_entry = every_entry_;
  if (!form_known_) {
    form_ = static_cast<uint8_t>(form_of(piece));
    form_known_ = true;
  } else if (form_ == static_cast<uint8_t>(Form::Lines) && names_hls_tag(piece)) {
    form_ = static_cast<uint8_t>(Form::Hls);
  }
  reading.form = static_cast<Form>(form_);
  reading.variant_next = variant_next_;
  // Every reader over every body: a player that takes it in another form than it looks must find nothing either.
  read_lines(piece, reading);
  variant_next_ = reading.variant_next;
  const bool xml_form = reading.form == Form::Xml;
  if (last) {
    xml_tail_ += piece;
    read_xml(xml_tail_, xml_form, reading);
    xml_tail_.clear();
    pending_.clear();
    return std::move(reading.entries);
  }
  std::string window = std::move(xml_tail_);
  window += piece;
  // Up to the last tag's start: the text of each element before it is whole.
  size_t xml_end = window.rfind('<');
  if (xml_end == std::string::npos) xml_end = window.size();
  read_xml(std::string_view(window).substr(0, xml_end), xml_form, reading);
  size_t keep_from = xml_end > kXmlOverlap ? xml_end - kXmlOverlap : 0;
  if (window.size() - keep_from > kScanPiece) keep_from = window.size() - kScanPiece;
  xml_tail_ = window.substr(keep_from);
  pending_.erase(0, end);
  return std::move(reading.entries);
}

std::vector<PlaylistEntry> playlist_entries(std::string_view body, std::string_view base) {
  ListScanner scanner{std::string(base), true};
  std::vector<PlaylistEntry> entries = scanner.add(body);
  std::vector<PlaylistEntry> rest = scanner.finish();
  entries.insert(entries.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
  return entries;
}

}  // namespace kerno

#include "m3u/m3u.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <vector>

#include "catalog/sections.hpp"
#include "platform/memory.hpp"
#include "text/ascii.hpp"
#include "text/text.hpp"
#include "util/clock.hpp"
#include "platform/parallel.hpp"

// Two passes over compact records, each in parallel over parts of a large text: one finds entries as places in
// the text, one copies them into items. When the parser owns the text, each part writes its items over the front
// of its own piece, already read, so the playlist's memory becomes the catalogue's text.

namespace kerno {
namespace {

bool ends_with_ascii_ci(std::string_view text, std::string_view lower) {
  return text.size() >= lower.size() && equals_ignoring_ascii_case(text.substr(text.size() - lower.size()), lower);
}

const char* find_byte(const char* from, const char* end, char c) {
  return static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(end - from)));
}

struct Pending {
  std::string_view title;
  std::string_view group;
  std::string_view logo;
  std::string_view tvg_name;
};

bool is_key_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

Pending read_extinf(std::string_view rest) {
  const char* begin = rest.data();
  const char* end = begin + rest.size();

  // The title follows the first comma outside quotes.
  const char* comma = nullptr;
  const char* next_comma = find_byte(begin, end, ',');
  for (const char* p = begin; p < end;) {
    const char* next_quote = find_byte(p, next_comma ? next_comma : end, '"');
    if (!next_quote) {
      comma = next_comma;
      break;
    }
    const char* closing = find_byte(next_quote + 1, end, '"');
    if (!closing) break;  // an open quote runs to the end of the line
    p = closing + 1;
    if (next_comma && next_comma < p) next_comma = find_byte(p, end, ',');
  }

  Pending pending;
  const char* attributes_end = end;
  if (comma) {
    pending.title = trim_unicode(std::string_view(comma + 1, static_cast<size_t>(end - comma - 1)));
    attributes_end = comma;
  }

  for (const char* p = begin; p < attributes_end;) {
    const char* equals = find_byte(p, attributes_end, '=');
    if (!equals) break;
    if (equals + 1 >= attributes_end || equals[1] != '"') {
      p = equals + 1;
      continue;
    }
    const char* key_start = equals;
    while (key_start > begin && is_key_char(key_start[-1])) --key_start;
    const char* value_start = equals + 2;
    const char* closing = find_byte(value_start, attributes_end, '"');
    if (!closing) break;
    std::string_view key(key_start, static_cast<size_t>(equals - key_start));
    std::string_view value = trim_unicode(std::string_view(value_start, static_cast<size_t>(closing - value_start)));
    if (equals_ignoring_ascii_case(key, "group-title")) {
      pending.group = value;
    } else if (equals_ignoring_ascii_case(key, "tvg-logo") || equals_ignoring_ascii_case(key, "logo")) {
      pending.logo = value;
    } else if (equals_ignoring_ascii_case(key, "tvg-name")) {
      pending.tvg_name = value;
    }
    p = closing + 1;
  }
  return pending;
}

bool is_video_file(std::string_view path_lower_or_not) {
  for (std::string_view extension : {".mp4", ".mkv", ".avi", ".mov", ".m4v", ".wmv"}) {
    if (ends_with_ascii_ci(path_lower_or_not, extension)) return true;
  }
  return false;
}

std::string_view before_query(std::string_view url) { return url.substr(0, url.find_first_of("?#")); }

ItemKind kind_of(std::string_view url, std::string_view group) {
  bool series_path = false;
  const char* end = url.data() + url.size();
  for (const char* slash = find_byte(url.data(), end, '/'); slash; slash = find_byte(slash + 1, end, '/')) {
    std::string_view after(slash + 1, static_cast<size_t>(end - slash - 1));
    if (after.size() >= 6 && equals_ignoring_ascii_case(after.substr(0, 6), "movie/")) return ItemKind::Movie;
    if (after.size() >= 7 && equals_ignoring_ascii_case(after.substr(0, 7), "series/")) series_path = true;
  }
  if (series_path) return ItemKind::Series;
  if (!is_video_file(before_query(url))) return ItemKind::Live;
  std::string lower_group = to_lower(group);
  bool series = lower_group.find("serie") != std::string::npos || lower_group.find("s\xC3\xA9rie") != std::string::npos;
  return series ? ItemKind::Series : ItemKind::Movie;
}

std::string name_from_url(std::string_view url) {
  std::string_view path = before_query(url);
  std::string_view segment;
  while (!path.empty()) {
    size_t slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (!last.empty()) {
      segment = last;
      break;
    }
    path = path.substr(0, slash);
  }
  if (segment.empty()) return "Untitled";
  if (size_t dot = segment.rfind('.'); dot != std::string_view::npos) segment = segment.substr(0, dot);
  std::string name(segment);
  std::replace(name.begin(), name.end(), '-', ' ');
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

std::string_view year_in(std::string_view name) {
  for (size_t k = 0; k + 4 <= name.size(); ++k) {
    const std::string_view digits = name.substr(k, 4);
    if (!is_ascii_digits(digits)) continue;
    if (k > 0 && name[k - 1] != ' ' && name[k - 1] != '(' && name[k - 1] != '[') continue;
    if (k + 4 < name.size() && name[k + 4] != ' ' && name[k + 4] != ')' && name[k + 4] != ']') continue;
    const uint64_t value = parse_unsigned_decimal(digits).value_or(0);
    if (value >= 1920 && value <= 2100) return digits;
  }
  return {};
}

uint64_t hash_bytes(std::string_view text) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  uint64_t tail = 0;
  if (i < text.size()) std::memcpy(&tail, text.data() + i, text.size() - i);
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

// Offsets 32 bits wide unless the text is larger: a large playlist has one per entry.
template <class Offset>
struct Candidate {
  Offset url_at, url_size;
  Offset name_at, name_size;  // the title, else the tvg-name; empty: made from the address
  Offset group_at, group_size;
  Offset logo_at, logo_size;
  uint32_t hash;
  ItemKind kind;
  bool duplicate;  // an address seen earlier in the text
};

static_assert(sizeof(Candidate<uint32_t>) == 40);

template <class Offset>
struct Places {
  const char* base;

  std::string_view view(Offset at, Offset size) const { return {base + at, static_cast<size_t>(size)}; }
  std::string_view url(const Candidate<Offset>& c) const { return view(c.url_at, c.url_size); }
  std::string_view name(const Candidate<Offset>& c) const { return view(c.name_at, c.name_size); }
  std::string_view group(const Candidate<Offset>& c) const { return view(c.group_at, c.group_size); }
  std::string_view logo(const Candidate<Offset>& c) const { return view(c.logo_at, c.logo_size); }
  Offset offset(std::string_view part) const { return part.empty() ? 0 : static_cast<Offset>(part.data() - base); }
  // An entry's lines lie between the address before it and its own: its item may be written in place up to here.
  const char* first_byte(const Candidate<Offset>& c) const {
    Offset first = c.url_at;
    if (c.name_size) first = std::min(first, c.name_at);
    if (c.group_size) first = std::min(first, c.group_at);
    if (c.logo_size) first = std::min(first, c.logo_at);
    return base + first;
  }
};

template <class Offset>
using Candidates = std::vector<Candidate<Offset>, platform::LargePageAllocator<Candidate<Offset>>>;

// A part that starts at an "#EXTINF" line needs nothing from the lines before it.
template <class Offset>
void scan(std::string_view piece, const Places<Offset>& places, Candidates<Offset>& out, size_t& too_long) {
  // Room for an entry every 128 bytes; untouched room costs no memory.
  out.reserve(piece.size() / 128 + 16);
  // Flags, not an optional: GCC 12 at -O3 warns about its payload. A dropped entry takes its address line with it.
  Pending pending;
  bool has_pending = false;
  bool dropped = false;
  const char* p = piece.data();
  const char* end = p + piece.size();
  while (p < end) {
    const char* newline = find_byte(p, end, '\n');
    const char* line_end = newline ? newline : end;
    std::string_view line = trim_unicode(std::string_view(p, static_cast<size_t>(line_end - p)));
    p = newline ? newline + 1 : end;
    if (line.empty()) continue;

    if (line.size() > kLongestM3uLine) {
      if (line.starts_with("#EXTINF")) {
        has_pending = dropped = true;
        ++too_long;
      } else if (line.front() != '#') {
        const bool entry_counted = has_pending && dropped;
        if (!entry_counted && line.substr(0, kLongestM3uLine).find("://") != std::string_view::npos) ++too_long;
        has_pending = false;  // an address goes with its entry; plain words end it anyway
      }
      continue;
    }
    if (line.starts_with("#EXTINF")) {
      pending = read_extinf(line.substr(7));
      has_pending = true;
      dropped = false;
    } else if (line.size() >= 8 && line.starts_with("#EXTGRP:")) {
      if (has_pending && pending.group.empty()) pending.group = trim_unicode(line.substr(8));
    } else if (line.front() == '#') {
      // header, player options, comments
    } else if (line.find("://") == std::string_view::npos) {
      has_pending = false;
    } else if (has_pending && dropped) {
      has_pending = false;
    } else {
      Pending entry = has_pending ? pending : Pending{};
      has_pending = false;
      std::string_view name = entry.title.empty() ? entry.tvg_name : entry.title;
      out.push_back(Candidate<Offset>{.url_at = places.offset(line),
                                      .url_size = static_cast<Offset>(line.size()),
                                      .name_at = places.offset(name),
                                      .name_size = static_cast<Offset>(name.size()),
                                      .group_at = places.offset(entry.group),
                                      .group_size = static_cast<Offset>(entry.group.size()),
                                      .logo_at = places.offset(entry.logo),
                                      .logo_size = static_cast<Offset>(entry.logo.size()),
                                      .hash = static_cast<uint32_t>(hash_bytes(line)),
                                      .kind = kind_of(line, entry.group),
                                      .duplicate = false});
    }
  }
}

// Large pages are asked for before the memory is first written.
template <class T, class Allocator>
void resize_large(std::vector<T, Allocator>& list, size_t count) {
  list.reserve(count);
  platform::advise_large_pages(list.data(), count * sizeof(T));
  list.resize(count);
}

template <class Offset>
class UrlSet {
  using Slots = std::vector<const Candidate<Offset>*, platform::LargePageAllocator<const Candidate<Offset>*>>;

 public:
  UrlSet(size_t expected, const Places<Offset>& places) : places_(places) {
    size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    resize_large(slots_, capacity);
  }

  bool insert(const Candidate<Offset>& candidate) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    if (!place(slots_, &candidate)) return false;
    ++size_;
    return true;
  }

 private:
  bool place(Slots& slots, const Candidate<Offset>* candidate) const {
    size_t mask = slots.size() - 1;
    for (size_t i = candidate->hash & mask;; i = (i + 1) & mask) {
      const Candidate<Offset>* slot = slots[i];
      if (!slot) {
        slots[i] = candidate;
        return true;
      }
      if (slot->hash == candidate->hash && places_.url(*slot) == places_.url(*candidate)) return false;
    }
  }

  void grow() {
    Slots bigger(slots_.size() * 2, nullptr);
    for (const Candidate<Offset>* slot : slots_) {
      if (slot) place(bigger, slot);
    }
    slots_.swap(bigger);
  }

  Places<Offset> places_;
  Slots slots_;
  size_t size_ = 0;
};

template <class Offset>
Item item_of(TextBlocks& text, bool in_place, const Places<Offset>& places, const Candidate<Offset>& c,
               uint32_t number) {
  std::string made_name;
  std::string_view url = places.url(c);
  std::string_view name = places.name(c);
  if (name.empty()) name = made_name = name_from_url(url);
  std::string_view group = places.group(c);
  const ItemViews views{.key = url,
                        .kind = c.kind,
                        .name = name,
                        .logo = places.logo(c),
                        .group = group.empty() ? kUncategorized : group,
                        .url = url,
                        .year = year_in(name),
                        .number = number};
  if (in_place) {
    if (auto item = text.add_in_place(views, places.first_byte(c))) return std::move(*item);
  }
  return text.add(views);
}

struct ViewHash {
  size_t operator()(std::string_view text) const { return hash_bytes(text); }
};

struct GroupTally {
  std::vector<std::string_view> groups;
  std::vector<uint64_t> counts;
  std::unordered_map<std::string_view, size_t, ViewHash> index;

  void add(std::string_view group, uint64_t count) {
    auto [slot, inserted] = index.try_emplace(group, groups.size());
    if (inserted) {
      groups.push_back(group);
      counts.push_back(0);
    }
    counts[slot->second] += count;
  }
};

std::atomic<size_t> test_part_bytes{0};

size_t worker_count(size_t text_size) {
  constexpr size_t kMostWorkers = 8;
  if (const size_t bytes = test_part_bytes.load(std::memory_order_relaxed))
    return std::clamp<size_t>(text_size / bytes, 1, kMostWorkers);
  // Below a few megabytes threads cost more than they save.
  constexpr size_t kBytesPerWorker = 2 << 20;
  size_t hardware = platform::usable_processors();
  return std::clamp<size_t>(text_size / kBytesPerWorker, 1, std::min<size_t>(hardware, kMostWorkers));
}

std::vector<std::string_view> split_at_entries(std::string_view text, size_t parts) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t part = 1; part < parts && start < text.size(); ++part) {
    size_t target = std::max(start, text.size() * part / parts);
    size_t cut = text.find("\n#EXTINF", target);
    if (cut == std::string_view::npos) break;
    pieces.push_back(text.substr(start, cut + 1 - start));
    start = cut + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

template <class Offset>
Catalog parse_text(std::string_view text, TextBlocks* owner, size_t* entries_too_long) {
  const Places<Offset> places{text.data()};
  size_t workers = worker_count(text.size());
  std::vector<std::string_view> pieces = split_at_entries(text, workers);
  std::vector<Candidates<Offset>> found(pieces.size());
  std::vector<size_t> too_long(pieces.size(), 0);
  run_parts(pieces.size(), [&](size_t part) { scan(pieces[part], places, found[part], too_long[part]); });
  if (entries_too_long) *entries_too_long = std::accumulate(too_long.begin(), too_long.end(), size_t{0});

  // Duplicates and numbers follow text order: each part learns where its items of each kind begin.
  size_t total = 0;
  for (const auto& part : found) total += part.size();
  std::vector<std::array<uint32_t, 3>> first(pieces.size());
  std::array<uint32_t, 3> counts{};
  {
    UrlSet<Offset> seen(total, places);
    for (size_t part = 0; part < found.size(); ++part) {
      first[part] = counts;
      for (Candidate<Offset>& candidate : found[part]) {
        if (seen.insert(candidate)) {
          ++counts[static_cast<size_t>(candidate.kind)];
        } else {
          candidate.duplicate = true;
        }
      }
    }
  }

  Catalog catalog;
  std::vector<Item> items[3];
  for (size_t k = 0; k < 3; ++k) resize_large(items[k], counts[k]);
  std::vector<TextBlocks> texts(pieces.size());
  const bool in_place = owner != nullptr;
  if (in_place) texts[0] = std::move(*owner);
  // Groups are tallied per part, so the sections need no second pass.
  std::vector<std::array<GroupTally, 3>> tallies(pieces.size());
  run_parts(pieces.size(), [&](size_t part) {
    std::array<uint32_t, 3> next = first[part];
    TextBlocks& text_of_part = texts[part];
    if (in_place) {
      // The parser owns the text, so it may write over what it has read.
      char* begin = const_cast<char*>(pieces[part].data());
      text_of_part.write_into(begin, begin + pieces[part].size());
    } else {
      // An estimate (made and search names differ a little), so the text fills one block of large pages.
      size_t text_bytes = 0;
      for (const Candidate<Offset>& c : found[part]) {
        if (c.duplicate) continue;
        size_t name = c.name_size ? c.name_size : c.url_size;
        text_bytes += c.url_size + 2 * name + c.logo_size + std::max<size_t>(c.group_size, kUncategorized.size()) + 4;
      }
      text_of_part.reserve(text_bytes);
    }
    // The pages between the text written and the lines still to read hold
    // nothing needed: given back when a few megabytes of them have gathered.
    constexpr size_t kDiscardStep = size_t{4} << 20;
    const char* discarded_up_to = pieces[part].data();
    for (const Candidate<Offset>& candidate : found[part]) {
      if (candidate.duplicate) continue;
      size_t k = static_cast<size_t>(candidate.kind);
      uint32_t index = next[k]++;
      Item& item = items[k][index];
      item = item_of(text_of_part, in_place, places, candidate, index + 1);
      tallies[part][k].add(item.group(), 1);
      if (const char* reading = places.first_byte(candidate);
          in_place && static_cast<size_t>(reading - discarded_up_to) >= kDiscardStep) {
        text_of_part.discard_before(reading);
        discarded_up_to = reading;
      }
    }
    if (in_place) text_of_part.release_unused();
  });

  found.clear();
  std::vector<SharedText> shared;
  for (auto& part : texts) shared.push_back(std::make_shared<const TextBlocks>(std::move(part)));

  // Groups in the order of their first item, as build_section gives them when the provider has no categories.
  Section* sections[3] = {&catalog.live, &catalog.movies, &catalog.series};
  for (size_t k = 0; k < 3; ++k) {
    GroupTally whole;
    for (const auto& part : tallies) {
      for (size_t g = 0; g < part[k].groups.size(); ++g) whole.add(part[k].groups[g], part[k].counts[g]);
    }
    sections[k]->items = std::move(items[k]);
    sections[k]->text = shared;
    sections[k]->groups.assign(whole.groups.begin(), whole.groups.end());
    sections[k]->counts = std::move(whole.counts);
  }
  catalog.fetched_at = unix_now();
  return catalog;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// decode_utf8_lossy, except that a line too long to use keeps only its first
// bytes after its white space and a ".": it still reads as too long and begins
// as it did, so it does to the entries around it what the whole line does.
std::string decode_playlist(char* input, size_t input_size) {
  // The input is done with before `consumed`, so its pages are given back as decoding goes.
  struct Part {
    std::string_view bytes;
    size_t consumed;
    bool cut;
  };
  constexpr size_t kRun = size_t{4} << 20;
  std::vector<Part> parts;
  const char* end = input + input_size;
  const char* run = input;
  auto consumed = [input](const char* p) { return static_cast<size_t>(p - input); };
  for (const char* p = input; p < end;) {
    const char* newline = find_byte(p, end, '\n');
    const char* line_end = newline ? newline : end;
    if (static_cast<size_t>(line_end - p) > kLongestM3uLine) {
      std::string_view line = trim_unicode(std::string_view(p, static_cast<size_t>(line_end - p)));
      if (line.size() > kLongestM3uLine) {
        if (run < p) parts.push_back({std::string_view(run, static_cast<size_t>(p - run)), consumed(p), false});
        parts.push_back({line.substr(0, kLongestM3uLine + 1), consumed(line_end), true});
        run = line_end;
      }
    }
    p = newline ? newline + 1 : end;
    if (static_cast<size_t>(p - run) >= kRun) {
      parts.push_back({std::string_view(run, static_cast<size_t>(p - run)), consumed(p), false});
      run = p;
    }
  }
  if (run < end) parts.push_back({std::string_view(run, static_cast<size_t>(end - run)), input_size, false});

  size_t size = 0;
  for (const Part& part : parts) size += utf8_lossy_size(part.bytes) + (part.cut ? 1 : 0);
  std::string text;
  text.reserve(size);
  size_t given_back = 0;
  for (const Part& part : parts) {
    append_utf8_lossy(text, part.bytes);
    if (part.cut) text += '.';
    platform::give_back_pages(input + given_back, part.consumed - given_back);
    given_back = part.consumed;
  }
  return text;
}

Catalog parse(std::string_view text, TextBlocks* owner, size_t* entries_too_long) {
  while (text.starts_with(kByteOrderMark)) text.remove_prefix(3);
  if (text.size() <= UINT32_MAX) return parse_text<uint32_t>(text, owner, entries_too_long);
  return parse_text<uint64_t>(text, owner, entries_too_long);
}

template <class Bytes>
Catalog parse_owned(Bytes bytes, size_t* entries_too_long) {
  std::string_view text(bytes.data(), bytes.size());
  TextBlocks owner;
  if (is_valid_utf8(text)) {
    owner.adopt(std::move(bytes));
  } else {
    // Byte-order marks first, so that a first line cut short begins after them.
    size_t marks = 0;
    while (text.substr(marks).starts_with(kByteOrderMark)) marks += kByteOrderMark.size();
    std::string fixed = decode_playlist(bytes.data() + marks, bytes.size() - marks);
    Bytes spent = std::move(bytes);  // gone at the end of this block, before the parse
    owner.adopt(std::move(fixed));
  }
  return parse(owner.input(), &owner, entries_too_long);
}

}  // namespace

void set_m3u_part_bytes(size_t bytes) { test_part_bytes.store(bytes, std::memory_order_relaxed); }

Catalog parse_m3u(std::string_view text, size_t* entries_too_long) { return parse(text, nullptr, entries_too_long); }

Catalog parse_m3u(platform::InputBuffer bytes, size_t* entries_too_long) {
  return parse_owned(std::move(bytes), entries_too_long);
}

Catalog parse_m3u_bytes(std::string bytes, size_t* entries_too_long) {
  return parse_owned(std::move(bytes), entries_too_long);
}

}  // namespace kerno

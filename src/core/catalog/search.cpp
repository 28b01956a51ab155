/*
 * Searches catalogue items by query and group, steps through saved history, and ranks items by
 * rating. Plain scans prefetch a later item's text while reading the current one.
 * build_search_index packs every search name into one NUL-separated text, so matching_item_indices
 * can run a single substring search over it and map each hit to its item by a binary search over
 * the name starts. An index applies only to the items vector it was built from, and
 * matching_item_indices_among narrows an earlier result for a longer query.
 */
#include "catalog/search.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "text/ascii.hpp"
#include "text/text.hpp"

namespace kerno {

namespace {

// How many items ahead of the current one each scan prefetches.
constexpr size_t kPrefetchAhead = 16;

void prefetch(const char* address) {
#if defined(__GNUC__) || defined(__clang__)
  // Only a hint to the processor; no result depends on it.
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

}  // namespace

bool matches_query(const Item& item, std::string_view query) {
  return query.empty() || std::string_view(item.search_name()).find(query) != std::string_view::npos;
}

std::vector<ItemIndex> matching_item_indices(const std::vector<Item>& items, const std::string* group,
                                             std::string_view query) {
  std::vector<ItemIndex> indices;
  // Items past the largest ItemIndex are never scanned, so each pushed index fits its type.
  const size_t count = std::min<size_t>(items.size(), std::numeric_limits<ItemIndex>::max());
  if (!group && query.empty()) {
    indices.resize(count);
    for (size_t i = 0; i < count; ++i) indices[i] = static_cast<ItemIndex>(i);
    return indices;
  }
  for (size_t i = 0; i < count; ++i) {
    // The prefetch targets the field the loop compares first: the group when filtering by group,
    // else the search name.
    const Item& item = items[i];
    // Items' text lives apart from them: fetch a later one's early so the scan doesn't wait on memory.
    if (i + kPrefetchAhead < count) prefetch(group ? items[i + kPrefetchAhead].group().data()
                                                   : items[i + kPrefetchAhead].search_name().data());
    if (group && item.group() != *group) continue;
    if (!matches_query(item, query)) continue;
    indices.push_back(static_cast<ItemIndex>(i));
  }
  return indices;
}

SearchIndex build_search_index(const std::vector<Item>& items) {
  SearchIndex index;
  size_t bytes = 0;
  // One extra byte for each name's NUL.
  for (const Item& item : items) bytes += item.search_name().size() + 1;
  // Every offset must fit uint32_t and every item must fit ItemIndex; otherwise the index is
  // returned empty, and its null built_from never equals a non-empty vector's data, so covers
  // rejects it.
  if (bytes > std::numeric_limits<uint32_t>::max() || items.size() > std::numeric_limits<ItemIndex>::max())
    return index;
  // The address of the items' buffer identifies the vector the index belongs to; covers compares
  // it together with the count.
  index.built_from = items.data();
  index.text.reserve(bytes);
  index.starts.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (i + kPrefetchAhead < items.size()) prefetch(items[i + kPrefetchAhead].search_name().data());
    index.starts.push_back(static_cast<uint32_t>(index.text.size()));
    index.text.append(items[i].search_name());
    index.text.push_back('\0');
  }
  return index;
}

std::vector<ItemIndex> matching_item_indices(const std::vector<Item>& items, const SearchIndex& index,
                                             const std::string* group, std::string_view query) {
  // A query holding the separator could match across two names.
  if (query.empty() || !index.covers(items) || query.find('\0') != std::string_view::npos)
    return matching_item_indices(items, group, query);
  // Here the query is non-empty and has no NUL, and the index covers the items.
  std::vector<ItemIndex> indices;
  const std::string_view text = index.text;
  size_t item = 0;
  for (size_t found = text.find(query); found != std::string_view::npos;) {
    // The owning item has the last start at or before the hit: upper_bound finds the first start
    // past the hit, and one is subtracted. With starts {0, 4, 9}, a hit at 6 finds the start 9 at
    // position 2, so the hit belongs to item 1. The search begins at the current item because hits
    // come in rising order.
    item = static_cast<size_t>(std::upper_bound(index.starts.begin() + static_cast<std::ptrdiff_t>(item),
                                                index.starts.end(), static_cast<uint32_t>(found)) -
                               index.starts.begin()) -
           1;
    // The group is checked only after a hit, so items that fail the group cost one comparison
    // each.
    if (!group || items[item].group() == *group) indices.push_back(static_cast<ItemIndex>(item));
    // One match per item: go on from the next name.
    if (++item >= index.starts.size()) break;
    // Each name ends in a NUL and the query holds none, so no match spans two names, and indices
    // come out in item order as in the plain scan.
    found = text.find(query, index.starts[item]);
  }
  return indices;
}

std::vector<ItemIndex> matching_item_indices_among(const std::vector<Item>& items,
                                                   const std::vector<ItemIndex>& candidates, std::string_view query) {
  std::vector<ItemIndex> indices;
  // Candidates past the items are neither prefetched nor returned.
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (i + kPrefetchAhead < candidates.size() && candidates[i + kPrefetchAhead] < items.size())
      prefetch(items[candidates[i + kPrefetchAhead]].search_name().data());
    const ItemIndex index = candidates[i];
    if (index < items.size() && matches_query(items[index], query)) indices.push_back(index);
  }
  return indices;
}

std::vector<size_t> matching_group_indices(const std::vector<std::string>& groups, std::string_view filter) {
  std::vector<size_t> indices;
  std::string lowered;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (!filter.empty()) {
      // Each group name is folded into one reused buffer, and the filter is compared with it as
      // given.
      fold_for_search_into(groups[i], lowered);
      if (lowered.find(filter) == std::string::npos) continue;
    }
    indices.push_back(i);
  }
  return indices;
}

std::optional<std::pair<size_t, Saved>> saved_search_next(const std::vector<Saved>& history,
                                                          std::optional<uint64_t> active, std::string_view query,
                                                          size_t& cursor) {
  // With no active playlist the cursor jumps to the end, so later calls find nothing as well.
  if (!active) {
    cursor = history.size();
    return std::nullopt;
  }
  while (cursor < history.size()) {
    // The cursor moves past each entry it examines, so the next call resumes after the one
    // returned.
    size_t position = cursor++;
    const Saved& saved = history[position];
    if (saved.playlist == *active && matches_query(saved.item, query)) return std::pair{position, saved};
  }
  return std::nullopt;
}

void filter_saved_by_kind(std::vector<Saved>& saved, ItemKind kind, std::string_view query) {
  // Removes in place every entry of another kind or that fails the query; the rest keep their
  // order.
  std::erase_if(saved, [&](const Saved& entry) { return entry.item.kind() != kind || !matches_query(entry.item, query); });
}

namespace {


bool is_decimal_number(std::string_view text) {
  size_t i = 0, n = text.size();
  size_t whole = 0, fraction = 0;
  while (i < n && is_ascii_digit(text[i])) ++i, ++whole;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && is_ascii_digit(text[i])) ++i, ++fraction;
  }
  // A lone point is not a number: "." and "e5" fail, while "5." and ".5" pass.
  if (whole + fraction == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && is_ascii_digit(text[i])) ++i, ++digits;
    // An exponent needs at least one digit, so "1e" and "1e+" fail.
    if (digits == 0) return false;
  }
  return i == n;
}

}  // namespace

float rating_value(std::string_view rating) {
  std::string_view text = trim_unicode(rating);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A minus sign gives 0 at once; inf, nan and hexadecimal fail the decimal check and give 0 too.
  if (negative || !is_decimal_number(text)) return 0;  // words, decimal commas, hex and everything else
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Out of range is no rating: too small is 0, too large is no number a provider means.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  // Zero is not above 0, so "0.0" rates 0.
  return std::isfinite(value) && value > 0 ? value : 0;
}

std::vector<ItemIndex> rated_item_indices(const std::vector<Item>& items, size_t start, size_t end) {
  std::vector<ItemIndex> indices;
  end = std::min(end, items.size());
  for (size_t i = start; i < end; ++i) {
    // end is clamped to the item count; a start at or past it yields no indices.
    if (rating_key(items[i]) > 0) indices.push_back(static_cast<ItemIndex>(i));
  }
  return indices;
}

void sort_by_rating(std::vector<ItemIndex>& indices, const std::vector<Item>& items) {
  // Keys are finite and never negative, so their bits order like the numbers: a stable radix sort over the
  // complements puts the highest first and keeps equal keys in order.
  struct Keyed {
    uint32_t order;
    ItemIndex index;
  };
  std::vector<Keyed> keyed(indices.size());
  for (size_t i = 0; i < indices.size(); ++i) {
    // An index beyond the items keys as a rating of 0.
    const float key = indices[i] < items.size() ? rating_key(items[indices[i]]) : 0.0f;
    // Complementing reverses the order, so sorting ascending puts the highest rating first: 2.0f
    // has the bits 0x40000000 and 1.0f has 0x3F800000, and their complements place 2.0 before 1.0.
    keyed[i] = {~std::bit_cast<uint32_t>(key), indices[i]};
  }
  std::vector<Keyed> sorted(keyed.size());
  // Four byte passes, least significant first; each pass is stable, so the order set by earlier
  // passes holds among keys whose current byte is equal.
  for (int shift = 0; shift < 32; shift += 8) {
    std::array<size_t, 257> starts{};
    // Each count goes one slot up, so the running sum below turns it into the first output
    // position of its byte.
    for (const Keyed& k : keyed) ++starts[((k.order >> shift) & 0xFF) + 1];
    // A byte all keys share moves nothing.
    if (std::find(starts.begin(), starts.end(), keyed.size()) != starts.end()) continue;
    // Reached only when keys differ in this byte; an empty list skips every pass, since its counts
    // of 0 equal its size.
    for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
    for (const Keyed& k : keyed) sorted[starts[(k.order >> shift) & 0xFF]++] = k;
    // This pass's output becomes the next pass's input, so keyed holds the result whichever passes
    // ran.
    keyed.swap(sorted);
  }
  for (size_t i = 0; i < keyed.size(); ++i) indices[i] = keyed[i].index;
}

std::vector<ItemIndex> top_rated_indices(const Section& section) {
  const std::vector<Item>& items = section.items;
  // One pass, each rating read once, keeping the best few highest first: a later item only displaces one rated
  // strictly lower, so equal ratings keep their order.
  struct Rated {
    float key;
    ItemIndex index;
  };
  std::vector<Rated> best;
  // One spare slot holds the insert before the trim.
  best.reserve(kTopRatedCount + 1);
  for (size_t i = 0; i < items.size(); ++i) {
    if (i + kPrefetchAhead < items.size()) prefetch(items[i + kPrefetchAhead].rating().data());
    const float key = rating_key(items[i]);
    // Unrated items are skipped, and once the list is full, so is any key not above its lowest.
    if (key <= 0 || (best.size() == kTopRatedCount && key <= best.back().key)) continue;
    // With greater-than as the order, upper_bound places the new key after every equal key already
    // kept: with keys {9, 7, 7}, a new 7 goes in at position 3.
    auto after_equals = std::upper_bound(best.begin(), best.end(), key, [](float k, const Rated& r) { return k > r.key; });
    best.insert(after_equals, Rated{key, static_cast<ItemIndex>(i)});
    // Trims back to kTopRatedCount by dropping the lowest.
    if (best.size() > kTopRatedCount) best.pop_back();
  }
  std::vector<ItemIndex> rated;
  for (const Rated& r : best) rated.push_back(r.index);
  // With no rated item, the first kTopRatedCount items stand in, in their own order.
  if (rated.empty()) {
    const size_t count = std::min(items.size(), kTopRatedCount);
    for (size_t i = 0; i < count; ++i) rated.push_back(static_cast<ItemIndex>(i));
  }
  return rated;
}

}  // namespace kerno

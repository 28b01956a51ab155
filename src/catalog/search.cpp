/*
 * Filters catalogue items and group names by a query, steps through saved history, and parses and
 * ranks ratings. Item filters scan in item order, up to the range of ItemIndex, and return
 * positions. rating_value turns free rating text into a float that is 0 or above;
 * rated_item_indices, sort_by_rating and top_rated_indices all rank items by that value.
 */
#include "catalog/search.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "text/text.hpp"

namespace kerno {

bool matches_query(const Item& item, std::string_view query) {
  // A case-sensitive byte substring test against the item's search name.
  return query.empty() || std::string_view(item.search_name()).find(query) != std::string_view::npos;
}

std::vector<ItemIndex> matching_item_indices(const std::vector<Item>& items, const std::string* group,
                                             std::string_view query) {
  std::vector<ItemIndex> indices;
  // Items past the largest ItemIndex are never considered, so each index fits its type.
  const size_t count = std::min<size_t>(items.size(), std::numeric_limits<ItemIndex>::max());
  // With neither a group nor a query, every index is returned without reading any item.
  if (!group && query.empty()) {
    indices.resize(count);
    for (size_t i = 0; i < count; ++i) indices[i] = static_cast<ItemIndex>(i);
    return indices;
  }
  for (size_t i = 0; i < count; ++i) {
    const Item& item = items[i];
    if (group && item.group() != *group) continue;
    if (!matches_query(item, query)) continue;
    indices.push_back(static_cast<ItemIndex>(i));
  }
  return indices;
}

std::vector<size_t> matching_group_indices(const std::vector<std::string>& groups, std::string_view filter) {
  std::vector<size_t> indices;
  // One buffer is reused for each group's lowered copy, so the loop does not allocate for every
  // group.
  std::string lowered;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (!filter.empty()) {
      to_lower_into(groups[i], lowered);
      // The filter is compared as given against the lowered name, so an upper-case letter in it
      // never matches.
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
    // The cursor moves past each entry it examines, matched or not, so the next call resumes after
    // the one returned.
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

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Only ASCII capitals are lowered, so lower_word must already be lower case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != lower_word[i]) return false;
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal notation only: digits with an optional fraction (one side of the
// point may be empty), an optional exponent. No sign here.
bool is_decimal_number(std::string_view text) {
  size_t i = 0, n = text.size();
  size_t whole = 0, fraction = 0;
  while (i < n && is_digit(text[i])) ++i, ++whole;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && is_digit(text[i])) ++i, ++fraction;
  }
  // A lone point or an empty text is not a number: "." and "e5" fail here, while "5." and ".5"
  // pass.
  if (whole + fraction == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && is_digit(text[i])) ++i, ++digits;
    // An exponent needs at least one digit, so "1e" and "1e+" fail.
    if (digits == 0) return false;
  }
  // Any trailing text rejects the whole, as in "7.5/10".
  return i == n;
}

float parse_magnitude(std::string_view text) {
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A parse that succeeds returns its value as it is.
  if (error == std::errc()) return value;
  // Any error other than out of range gives 0.
  if (error != std::errc::result_out_of_range) return 0;
  // Too large or too small for a float: decide which from a wider parse.
  double wide = 0;
  auto [wide_end, wide_error] = std::from_chars(text.data(), text.data() + text.size(), wide);
  // When the double parse succeeds, a magnitude of 1 or more was too large for a float and gives
  // infinity, and anything smaller gives 0: "1e40" is infinity and "1e-50" is 0.
  if (wide_error == std::errc()) return std::fabs(wide) >= 1.0 ? std::numeric_limits<float>::infinity() : 0.0f;
  // Past the double's range as well, the exponent's sign decides: "1e-999" gives 0 and "1e999"
  // gives infinity.
  auto exponent = text.find_first_of("eE");
  bool negative_exponent = exponent != std::string_view::npos && exponent + 1 < text.size() && text[exponent + 1] == '-';
  return negative_exponent ? 0.0f : std::numeric_limits<float>::infinity();
}

}  // namespace

float rating_value(std::string_view rating) {
  // Unicode whitespace is trimmed first, then a single leading sign is taken off.
  std::string_view text = trim_unicode(rating);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  float magnitude;
  // "inf" and "infinity" match in any ASCII case, so "+Inf" rates as infinity.
  if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity")) {
    magnitude = std::numeric_limits<float>::infinity();
  } else if (is_decimal_number(text)) {
    magnitude = parse_magnitude(text);
  } else {
    return 0;  // nan, words, decimal commas and everything else
  }
  float value = negative ? -magnitude : magnitude;
  // Zero and negative values become 0, so "-3" rates 0.
  return value > 0 ? value : 0;
}

std::vector<ItemIndex> rated_item_indices(const std::vector<Item>& items, size_t start, size_t end) {
  std::vector<ItemIndex> indices;
  // end is clamped to the item count; a start at or past it yields no indices.
  end = std::min(end, items.size());
  for (size_t i = start; i < end; ++i) {
    if (rating_key(items[i]) > 0) indices.push_back(static_cast<ItemIndex>(i));
  }
  return indices;
}

void sort_by_rating(std::vector<ItemIndex>& indices, const std::vector<Item>& items) {
  // Each key is parsed once; the order is the same as comparing keys directly.
  std::vector<std::pair<float, ItemIndex>> keyed;
  keyed.reserve(indices.size());
  // An index beyond the items sorts as a rating of 0.
  for (ItemIndex index : indices) keyed.emplace_back(index < items.size() ? rating_key(items[index]) : 0.0f, index);
  // Sorted by descending key; stable_sort keeps tied keys in their given order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) indices[i] = keyed[i].second;
}

std::vector<ItemIndex> top_rated_indices(const Section& section) {
  std::vector<ItemIndex> rated = rated_item_indices(section.items, 0, section.items.size());
  // With no rated item, the first kTopRatedCount items stand in, in their own order.
  if (rated.empty()) {
    size_t count = std::min(section.items.size(), kTopRatedCount);
    for (size_t i = 0; i < count; ++i) rated.push_back(static_cast<ItemIndex>(i));
    return rated;
  }
  sort_by_rating(rated, section.items);
  // Sorted first, then cut to the best kTopRatedCount.
  if (rated.size() > kTopRatedCount) rated.resize(kTopRatedCount);
  return rated;
}

}  // namespace kerno

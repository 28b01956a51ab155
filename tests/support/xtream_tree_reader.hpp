#pragma once
// The readings of an Xtream entry that the catalogue load makes in one pass
// over a list, made here the slow way over a parsed tree: the reference the
// load's tests compare it with.

#include <string>

#include "catalog/sections.hpp"
#include "json/dynamic.hpp"
#include "xtream/lenient.hpp"
#include "xtream/xtream.hpp"

namespace kerno::testing {

// The first four digits of "year", "releaseDate", "release_date" or
// "releasedate" (the first that starts with four digits); "" otherwise.
inline std::string json_year_field(const Json& value) {
  for (std::string_view key : kYearKeys) {
    std::string text = json_string_field(value, key);
    if (starts_with_year(text)) return text.substr(0, 4);
  }
  return {};
}

// The name of the entry's "category_id", or "Uncategorized".
inline std::string lookup_category_name(const Json& entry, const CategoryMap& categories) {
  auto found = categories.find(json_string_field(entry, "category_id"));
  return found == categories.end() ? std::string(kUncategorized) : found->second;
}

}  // namespace kerno::testing

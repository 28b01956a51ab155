/*
 * Builds a Section from items by counting the items in each group and ordering the groups: the
 * provider's categories that have items come first, then every remaining group by its first
 * appearance. The counts are stored in that same order, next to the items and text blocks.
 */
#include "catalog/sections.hpp"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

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
  // Worked example: items in groups B, A, B with categories [A, C] give groups A, B and counts 1,
  // 2. C is dropped for having no items, and the insert into taken skips B if a category already
  // placed it.
  for (std::string_view group : first_seen) {
    if (taken.insert(group).second) section.groups.emplace_back(group);
  }
  section.counts.reserve(section.groups.size());
  for (const auto& group : section.groups) section.counts.push_back(counts.at(group));
  section.items = std::move(items);
  section.text = std::move(text);
  return section;
}

}  // namespace kerno

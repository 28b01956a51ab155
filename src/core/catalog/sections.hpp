#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"

namespace kerno {

inline constexpr std::string_view kUncategorized = "Uncategorized";

// Groups: the provider's categories that have items, in its order, then every other group by its first item.
// `text` holds the blocks the items' text lives in.
Section build_section(std::vector<Item> items, const std::vector<std::string>& categories,
                      std::vector<SharedText> text = {});

}  // namespace kerno

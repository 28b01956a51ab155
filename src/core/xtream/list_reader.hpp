#pragma once
// Reading the stream lists of an Xtream Codes server into items in one pass
// over each answer; a long array is read in runs of entries.

#include <cstddef>
#include <string>
#include <vector>

#include "model/records.hpp"
#include "xtream/xtream.hpp"

namespace kerno {

// Entries that cannot be used are skipped. The items' text is written into
// the answer, kept in `text`. Throws JsonReadError for invalid JSON.
std::vector<Item> collect_live_items(std::string answer, const CategoryMap& categories, const XtreamClient& client,
                                     TextBlocks& text);
std::vector<Item> collect_movie_items(std::string answer, const CategoryMap& categories, const XtreamClient& client,
                                      TextBlocks& text);
std::vector<Item> collect_series_items(std::string answer, const CategoryMap& categories, const XtreamClient& client,
                                       TextBlocks& text);

// Tests and fuzz targets set small runs so short answers are cut too
// (SIZE_MAX: one document); 0 gives back the program's own size.
void set_list_run_bytes(size_t bytes);

}  // namespace kerno

#pragma once
// Reading the stream lists of an Xtream Codes server (live channels, movies,
// series) into items, in one pass over each answer. Providers send a dozen or
// more members per entry and a list can hold a hundred thousand entries, so
// an entry's members are found in one walk over it, and a long array is read
// a run of entries at a time, each run parsed as an array of its own.

#include <cstddef>
#include <string>
#include <vector>

#include "model/records.hpp"
#include "xtream/xtream.hpp"

namespace kerno {

// The items of a whole list answer, read in one pass; entries that cannot
// be used are skipped. The answer (given the parser's padding if it lacks
// it) is kept in `text`, and the items' text is written into it where it can
// be, the rest into `text`'s own blocks. Throws JsonReadError when the answer
// is not valid JSON.
std::vector<Item> collect_live_items(std::string answer, const CategoryMap& categories, const XtreamClient& client,
                                     TextBlocks& text);
std::vector<Item> collect_movie_items(std::string answer, const CategoryMap& categories, const XtreamClient& client,
                                      TextBlocks& text);
std::vector<Item> collect_series_items(std::string answer, const CategoryMap& categories, const XtreamClient& client,
                                       TextBlocks& text);

// The size of the runs a long list is read in: about 256 KiB, unless tests
// and fuzz targets change it, so that short answers are cut into runs too
// (SIZE_MAX reads every list as one document); and how many threads read
// runs at once (1: one after the other; 0: the program's choice, several
// only for a list of a few MiB or more on a machine with several
// processors). Set them while no list is being read; 0, 0 gives back the
// program's own.
void set_list_run_bytes(size_t bytes, size_t readers_at_once = 0);

}  // namespace kerno

#pragma once

#include <string>

#include "model/records.hpp"
#include "xtream/details.hpp"

namespace kerno {

struct DetailText {
  std::string plot;
  std::string meta_line;     // year · rating · duration, genre or seasons · group
  std::string credits_line;  // director · cast
  std::string poster_url;
};

inline constexpr std::string_view kMetaSeparator = "   ·   ";

// Pass at most one kind of details: the movie's for a movie, the series' for a series.
DetailText detail_meta_text(const Item& item, const VodInfo* movie, const SeriesInfo* series);

}  // namespace kerno

/*
 * Builds a detail page's text from an item and, when loaded, its movie or series details. Fetched
 * details replace the item's plot and fill in a missing year or unusable rating. A movie's cover
 * always becomes the poster; a series' cover does only when the item has no logo. The pieces are
 * joined with kMetaSeparator into a meta line and a credits line.
 */
#include "app/detail_text.hpp"

#include <cstdio>
#include <vector>

#include "catalog/search.hpp"
#include "text/text.hpp"

namespace kerno {

namespace {

// A rating given as text, read exactly as written: surrounding spaces make it
// unusable. 0 when it is not a number above 0.
float usable_rating(std::string_view text) {
  // Example: " 7.5" trims to something shorter, so it counts as 0 and the fetched rating is taken
  // instead.
  if (text.empty() || trim_unicode(text).size() != text.size()) return 0;
  return rating_value(text);
}

std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    // The separator goes only between parts, never before the first, so an empty list gives an
    // empty line.
    if (!joined.empty()) joined += kMetaSeparator;
    joined += part;
  }
  return joined;
}

void year_from_release(std::string& year, const std::string& release_date) {
  // Takes the first four characters, so "2019-05-01" gives "2019". A shorter date leaves the year
  // empty.
  if (year.empty() && release_date.size() >= 4) year = release_date.substr(0, 4);
}

}  // namespace

DetailText detail_meta_text(const Item& item, const VodInfo* movie, const SeriesInfo* series) {
  DetailText text;
  text.plot = item.plot();
  // The item's own rating is trimmed here, so only a fetched rating can fail usable_rating for its
  // spaces.
  std::string rating(trim_unicode(item.rating()));
  std::string year(item.year());
  std::vector<std::string> parts;

  if (movie) {
    if (!movie->plot.empty()) text.plot = movie->plot;
    year_from_release(year, movie->release_date);
    if (usable_rating(rating) <= 0) rating = movie->rating;
    if (!movie->duration.empty()) parts.push_back(movie->duration);
    if (!movie->genre.empty()) parts.push_back(movie->genre);
    std::vector<std::string> credits;
    if (!movie->director.empty()) credits.push_back("Director: " + movie->director);
    if (!movie->cast.empty()) credits.push_back("Cast: " + movie->cast);
    text.credits_line = join(credits);
    text.poster_url = movie->cover;
  }
  if (series) {
    if (!series->plot.empty()) text.plot = series->plot;
    year_from_release(year, series->release_date);
    if (usable_rating(rating) <= 0) rating = series->rating;
    if (!series->genre.empty()) parts.push_back(series->genre);
    const size_t seasons = series->seasons.size();
    // Always added for a series, even "0 seasons" when none are listed.
    parts.push_back(std::to_string(seasons) + (seasons == 1 ? " season" : " seasons"));
    if (!series->cast.empty()) text.credits_line = "Cast: " + series->cast;
    if (!series->cover.empty() && item.logo().empty()) text.poster_url = series->cover;
  }

  // Inserted at the front after the rest, then the year in front of it. The order is year, rating,
  // movie duration or series genre, seasons, then the item's group.
  if (const float value = usable_rating(rating); value > 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "★ %.1f", static_cast<double>(value));
    parts.insert(parts.begin(), buffer);
  }
  if (!year.empty()) parts.insert(parts.begin(), year);
  if (!item.group().empty()) parts.emplace_back(item.group());
  text.meta_line = join(parts);
  return text;
}

}  // namespace kerno

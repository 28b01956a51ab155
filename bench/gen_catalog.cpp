/*
 * Builds a catalogue of generated live, movie and series items whose content depends only on the
 * shape, because one xorshift generator with a fixed seed feeds every draw. generate_catalog fills
 * the three sections in a fixed order (live, then movies, then series) from that one shared
 * Random, so changing the live count changes every movie and series drawn after it. Each item gets
 * multi-script name words, padded addresses and text of random length, and, for movies and series
 * only, a rating and a year. make_section passes the items to build_section with an empty second
 * argument.
 */
#include "gen_catalog.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/sections.hpp"

namespace kerno::bench {
namespace {

// A small fixed-seed generator so every run builds the same bytes.
struct Random {
  uint64_t state;
  // Three shift-xor steps (13, 7, 17); a state of 0 would stay 0 forever, so the seed must be
  // nonzero.
  uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  // n must be above 0; the modulo leaves a bias too small to matter for these small n.
  size_t below(size_t n) { return static_cast<size_t>(next() % n); }
};

constexpr std::string_view kWords[] = {
    "News",   "Sport",  "Movie",  "ÄRZTE",   "Москва", "Новости", "ΟΔΟΣ",  "Ελλάδα", "الأخبار", "رياضة",
    "東京",   "電影",   "뉴스",   "Cinéma",  "Fútbol", "Kids",    "HD",    "4K",     "🎬",       "🇩🇪",
    "Premium", "World", "Drama",  "Comedy",  "Doku",   "Müzik",   "Świat", "Ciné+",  "Życie",    "THE",
};

std::string words(Random& random, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    if (i) text.push_back(' ');
    text.append(kWords[random.below(std::size(kWords))]);
  }
  return text;
}

std::string padded_path(Random& random, std::string_view prefix, size_t min_length, size_t max_length) {
  std::string text(prefix);
  // The range is inclusive: for 60 and 300, below(241) gives 0..240, so the length is 60..300. A
  // prefix already longer than that is kept whole, not cut.
  size_t length = min_length + random.below(max_length - min_length + 1);
  while (text.size() < length) text.push_back(static_cast<char>('a' + random.below(26)));
  return text;
}

Item random_item(Random& random, ItemKind kind, size_t index, size_t groups) {
  ItemFields item;
  item.kind = kind;
  // Ids start at 100000, so index 0 of the movies becomes key "movie:100000".
  uint64_t id = 100'000 + index;
  std::string kind_word = kind == ItemKind::Live ? "live" : kind == ItemKind::Movie ? "movie" : "series";
  item.key = kind_word + ":" + std::to_string(id);
  // Two to four words followed by the index, so no two names in a section are the same.
  item.name = words(random, 2 + random.below(3)) + " " + std::to_string(index);
  // About one item in ten has no logo.
  item.logo = random.below(10) == 0 ? "" : padded_path(random, "http://img.provider.example/logos/", 60, 300);
  // The same group number with a different trailing word gives a different group string.
  item.group = "Group " + std::to_string(random.below(groups)) + " " + words(random, 1);
  if (kind != ItemKind::Series) {
    item.url = padded_path(random, "http://line.provider.example:8080/" + kind_word + "/user/pass/", 60, 120) + ".ts";
    item.stream_id = id;
  } else {
    item.series_id = id;
    item.plot = padded_path(random, "", 200, 700);
  }
  if (kind != ItemKind::Live) {
    // The ratings include empty, "N/A" and "0", so the rating order meets entries that are not
    // plain numbers.
    static constexpr std::string_view kRatings[] = {"7.4", "", "N/A", "8", "6.25", "5", "0", "9.1"};
    item.rating = kRatings[random.below(std::size(kRatings))];
    // Years from 1960 to 2024.
    item.year = std::to_string(1960 + random.below(65));
  }
  item.number = static_cast<uint32_t>(index + 1);
  return make_item(item);
}

Section make_section(Random& random, ItemKind kind, size_t count) {
  // For example, 100000 movies give 40 + 200 = 240 group numbers.
  size_t groups = 40 + count / 500;
  std::vector<Item> items;
  items.reserve(count);
  for (size_t i = 0; i < count; ++i) items.push_back(random_item(random, kind, i, groups));
  return build_section(std::move(items), {});
}

}  // namespace

Catalog generate_catalog(const CatalogShape& shape) {
  Random random{0x9E3779B97F4A7C15ull};
  Catalog catalog;
  catalog.live = make_section(random, ItemKind::Live, shape.live);
  catalog.movies = make_section(random, ItemKind::Movie, shape.movies);
  catalog.series = make_section(random, ItemKind::Series, shape.series);
  catalog.fetched_at = 1'765'000'000;
  return catalog;
}

}  // namespace kerno::bench

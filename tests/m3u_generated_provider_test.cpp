#include <gtest/gtest.h>

#include <simdjson.h>

#include "catalog/sections.hpp"
#include "m3u/m3u.hpp"
#include "support/provider_gen.hpp"

namespace kerno {
namespace {

// The benchmark provider must stay deterministic and its playlist must read
// back as the catalogue it describes.
TEST(M3uGeneratedProvider, IsDeterministicAndItsPlaylistParsesIntoItsKinds) {
  ProviderShape shape{.live = 300, .movies = 900, .series = 200};
  ProviderFiles files = generate_provider(shape);
  ProviderFiles again = generate_provider(shape);
  EXPECT_EQ(files.playlist, again.playlist);
  EXPECT_EQ(files.vod_streams, again.vod_streams);
  shape.seed = 2;
  EXPECT_NE(generate_provider(shape).playlist, files.playlist);

  simdjson::dom::parser parser;
  const std::pair<const std::string*, uint32_t> lists[] = {
      {&files.live_streams, 300}, {&files.vod_streams, 900}, {&files.series, 200}};
  for (const auto& [json, count] : lists) {
    simdjson::dom::array entries;
    ASSERT_EQ(parser.parse(*json).get(entries), simdjson::SUCCESS);
    EXPECT_EQ(entries.size(), count);
  }

  Catalog catalog = parse_m3u(files.playlist);
  const std::pair<const Section*, std::string_view> sections[] = {
      {&catalog.live, "/live/"}, {&catalog.movies, "/movie/"}, {&catalog.series, "/series/"}};
  size_t total = 0;
  for (const auto& [section, path] : sections) {
    ASSERT_FALSE(section->items.empty()) << path;
    for (const Item& item : section->items) {
      EXPECT_NE(item.url().find(path), std::string::npos) << item.url();
      EXPECT_FALSE(item.name().empty()) << item.url();
      EXPECT_NE(item.group(), "Uncategorized") << item.url();
    }
    total += section->items.size();
    // Groups and counts as build_section makes them without provider categories.
    EXPECT_EQ(*section, build_section(section->items, {})) << path;
  }
  // A few addresses are repeats and count once.
  EXPECT_LT(total, 1400u);
  EXPECT_GT(total, 1350u);
}

}  // namespace
}  // namespace kerno

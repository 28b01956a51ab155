// The lists the pages draw every frame, kept by the App: each is made again
// when the catalogue, the filter or the favourites it comes from change.

#include <gtest/gtest.h>

#include "app/browse_rules.hpp"
#include "app/library_views.hpp"
#include "store/bookkeeping.hpp"
#include "support/app_fakes.hpp"
#include "support/two_playlist_app.hpp"

namespace kerno {
namespace {

Item channel(std::string key) { return make_item(ItemFields{.key = key, .kind = ItemKind::Live, .name = key}); }

Section section_of_groups(std::vector<std::string> groups) {
  Section section;
  for (size_t i = 0; i < groups.size(); ++i) section.counts.push_back(i + 1);
  section.groups = std::move(groups);
  return section;
}

struct ListCachesTest : ::testing::Test, testing::TwoPlaylistApp {};

TEST_F(ListCachesTest, FavouriteKeysFollowTheFavouritesAndTheActivePlaylist) {
  EXPECT_TRUE(app->favorite_keys().empty());
  toggle_favorite(app->store, 1, channel("A"), 1'700'000'000);
  toggle_favorite(app->store, 2, channel("B"), 1'700'000'000);
  EXPECT_EQ(app->favorite_keys(), (FavoriteKeys{"A"}));
  app->store.active = 2;
  EXPECT_EQ(app->favorite_keys(), (FavoriteKeys{"B"}));
  // One unstarred and another starred: as many favourites as before.
  toggle_favorite(app->store, 2, channel("B"), 1'700'000'000);
  toggle_favorite(app->store, 2, channel("C"), 1'700'000'000);
  EXPECT_EQ(app->favorite_keys(), (FavoriteKeys{"C"}));
  remove_playlist(app->store, 2);
  EXPECT_EQ(app->favorite_keys(), favorite_keys(app->store));
  // A list put in place whole, without the bookkeeping.
  app->store.favorites.push_back(Saved{*app->store.active, channel("D"), 0, ""});
  EXPECT_EQ(app->favorite_keys(), favorite_keys(app->store));
  EXPECT_TRUE(app->favorite_keys().contains(std::string_view("D")));
}

TEST_F(ListCachesTest, VisibleGroupsFollowTheFilterAndTheCatalogue) {
  Section section =
      section_of_groups({"News", "Sport", "Sport extra", "Kids", "Films", "Music", "Docs", "Local", "Radio"});
  EXPECT_EQ(app->visible_group_indices(ItemKind::Live, section, "spo"), (std::vector<size_t>{1, 2}));
  EXPECT_EQ(app->visible_group_indices(ItemKind::Live, section, " KIDS"), (std::vector<size_t>{3}));
  EXPECT_EQ(app->visible_group_indices(ItemKind::Live, section, "").size(), 9u);

  // A new catalogue in the same place, with the filter unchanged.
  section.groups[4] = "Sport news";
  ++app->catalog_generation;
  EXPECT_EQ(app->visible_group_indices(ItemKind::Live, section, ""), visible_group_indices(section, ""));
  EXPECT_EQ(app->visible_group_indices(ItemKind::Live, section, "spo"), (std::vector<size_t>{1, 2, 4}));

  // Each kind keeps its own list.
  const Section movies = section_of_groups({"Drama", "Comedy"});
  EXPECT_EQ(app->visible_group_indices(ItemKind::Movie, movies, "spo").size(), 2u);  // too few for the field
  EXPECT_EQ(app->visible_group_indices(ItemKind::Live, section, "spo"), (std::vector<size_t>{1, 2, 4}));
}

TEST_F(ListCachesTest, TopLiveCategoriesFollowTheCatalogue) {
  Section live = section_of_groups({"A", "B", "C"});
  EXPECT_EQ(app->top_live_categories(live), top_live_categories(live));
  EXPECT_EQ(app->top_live_categories(live).front().first, "C");
  live.counts = {9, 1, 1};
  ++app->catalog_generation;
  EXPECT_EQ(app->top_live_categories(live).front(), (std::pair<std::string, uint64_t>{"A", 9}));

  const Section other = section_of_groups({"X"});
  EXPECT_EQ(app->top_live_categories(other), top_live_categories(other));
}

}  // namespace
}  // namespace kerno

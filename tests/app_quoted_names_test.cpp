// Sentences that quote an item's or a playlist's name: however long the name,
// it is shortened the one way and the sentence's own words stay in it.

#include <gtest/gtest.h>

#include <functional>

#include "app/app.hpp"
#include "app/item_actions.hpp"
#include "display/display.hpp"
#include "support/app_fakes.hpp"
#include "support/temp_data_dir.hpp"
#include "text/clusters.hpp"

namespace kerno {
namespace {

using testing::AppHarness;

const std::string kLongName(20000, 'L');

TEST(QuotedName, IsTheNameShortenedInQuotes) {
  EXPECT_EQ(quoted_name("Sport 1"), "\u201CSport 1\u201D");
  EXPECT_EQ(quoted_name(""), "\u201C\u201D");
  EXPECT_EQ(quoted_name(kLongName), "\u201C" + name_in_sentence(kLongName) + "\u201D");
  EXPECT_LT(quoted_name(kLongName).size(), 4 * kNameInSentenceClusters + 16);
}

struct QuotedNames : ::testing::Test {
  testing::TempDataDir dir;
  AppHarness harness;
  std::unique_ptr<App> app;

  // One playlist of items named kLongName, its catalogue shown.
  void SetUp() override {
    Store store;
    store.playlists = {testing::link_playlist(1, "http://127.0.0.1:9/a.m3u", kLongName)};
    store.active = 1;
    app = harness.start(store);
    Catalog catalog = testing::sample_catalog(1, 1, 0);
    ItemFields movie = item_fields(catalog.movies.items[0]);
    movie.name = kLongName;
    catalog.movies.items[0] = make_item(movie);
    app->catalog = std::make_shared<const Catalog>(std::move(catalog));
  }
  const Item& movie() const { return app->catalog->movies.items[0]; }
  void add_playlist(SourceKind kind, std::optional<uint64_t> edit_id) {
    PlaylistForm form;
    form.kind = kind;
    form.edit_id = edit_id;
    form.url = "http://127.0.0.1:9/b.m3u";
    form.name = kLongName;
    app->playlist_form = std::move(form);
    app->playlist_editor_result(true, false, false);
  }
};

TEST_F(QuotedNames, EverySentenceKeepsItsOwnWords) {
  const std::string shown = quoted_name(kLongName);
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string sentence;
  };
  const Case cases[] = {
      {"favourite added", [&] { item_action(*app, movie(), ItemAction::ToggleFavorite, false); },
       "Added " + shown + " to favorites"},
      {"favourite removed", [&] { item_action(*app, movie(), ItemAction::ToggleFavorite, false); },
       "Removed " + shown + " from favorites"},
      {"playlist edited", [&] { add_playlist(SourceKind::Link, 1); }, "Loading " + shown + "\u2026"},
      {"playlist added", [&] { add_playlist(SourceKind::Link, std::nullopt); }, "Loading " + shown + "\u2026"},
      {"from the phone",
       [&] {
         app->sender().send(msg::DeviceStatusLoaded{
             DeviceStatus{std::nullopt, PhonePlaylist{"http://127.0.0.1:9/phone.m3u", kLongName, 200}}});
         app->drain_messages();
       },
       "Playlist received from your phone \u00B7 loading " + shown + "\u2026"},
      {"playlist deleted",
       [&] {
         app->pending_delete = 1;
         app->delete_dialog_result(DeleteChoice::Delete, false);
       },
       "Removed " + shown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app->toasts.clear();
    c.act();
    ASSERT_FALSE(app->toasts.empty());
    EXPECT_EQ(app->toasts.back().text, c.sentence);
  }
  // Cut between letters and marked so: the sentence is short enough for a notice's rows.
  EXPECT_EQ(shown, "\u201C" + std::string(kNameInSentenceClusters, 'L') + "\u2026\u201D");
}

}  // namespace
}  // namespace kerno

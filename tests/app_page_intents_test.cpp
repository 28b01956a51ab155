// What the pages ask for, carried out on the App after the frame.

#include <gtest/gtest.h>

#include "app/browse_rules.hpp"
#include "app/intents.hpp"
#include "store/library.hpp"
#include "support/app_fakes.hpp"
#include "support/two_playlist_app.hpp"

namespace kerno {
namespace {

// The first playlist's catalogue loaded.
struct PageIntentsTest : ::testing::Test, testing::TwoPlaylistApp {
  void SetUp() override {
    app->sender().send(
        msg::PlaylistLoaded{testing::sample_catalog(12, 3, 2), 1, false, false, app->loading->load_number});
    app->drain_messages();
    ASSERT_TRUE(app->catalog);
  }
  Saved watched(uint64_t playlist, size_t channel) const {
    return Saved{playlist, app->catalog->live.items[channel], static_cast<int64_t>(channel), ""};
  }
};

TEST_F(PageIntentsTest, ForgettingAnEntryRemovesThatOneAndSavesAPositionPastTheEndChangesNothing) {
  app->store.recent = {watched(1, 0), watched(2, 1), watched(1, 2)};
  Intents intents;
  intents.push(ask::ForgetWatched{1});
  intents.apply_to(*app);
  ASSERT_EQ(app->store.recent.size(), 2u);
  EXPECT_EQ(app->store.recent[1].item.key(), app->catalog->live.items[2].key());
  EXPECT_EQ(load_store().recent, app->store.recent);

  // A list drawn before the history shrank may name a position that is gone.
  intents.push(ask::ForgetWatched{2});
  intents.apply_to(*app);
  EXPECT_EQ(app->store.recent.size(), 2u);
  EXPECT_TRUE(intents.empty());
}

TEST_F(PageIntentsTest, AChannelRowsClickIsCarriedOutInTheOrderAsked) {
  const Item channel = app->catalog->live.items[4];
  Intents intents;
  // A single click on a search result: Live TV shows the channel, the search is emptied.
  app->search = "channel";
  intents.push(ask::OnItem{channel, ItemAction::Select, SelectShows::InLiveTv});
  intents.apply_to(*app);
  EXPECT_EQ(app->screen, Screen::browse_of(ItemKind::Live));
  EXPECT_EQ(app->section_view(ItemKind::Live).selected, 4u);
  EXPECT_TRUE(app->search.empty());

  // The list's own double click plays, then selects the row; a row the catalogue no longer has is no selection.
  intents.push(ask::OnItem{app->catalog->live.items[7], ItemAction::Play, SelectShows::InPlace});
  intents.push(ask::SelectChannel{7});
  intents.push(ask::SelectChannel{999});
  intents.apply_to(*app);
  ASSERT_TRUE(app->now_playing);
  EXPECT_EQ(app->now_playing->item.key(), app->catalog->live.items[7].key());
  EXPECT_EQ(app->section_view(ItemKind::Live).selected, 7u);
}

// The frame's intents applied, then the end of the frame fits the lists to them.
TEST_F(PageIntentsTest, TheChosenChannelFollowsTheCategoryAndTheSearchShown) {
  // Twelve channels in G0, G1, G2 in turn: G1 holds 1, 4, 7, 10 and G2 holds 2, 5, 8, 11.
  Intents intents;
  const auto after = [&](auto asked) {
    intents.push(std::move(asked));
    intents.apply_to(*app);
    app->end_frame(0.0);
  };
  SectionViewState& view = app->section_view(ItemKind::Live);
  app->screen = Screen::browse_of(ItemKind::Live);
  after(ask::ShowCategory{ItemKind::Live, std::string("G1")});
  after(ask::SelectChannel{7});
  EXPECT_EQ(view.selected, 7u);

  // Another category, without the chosen channel: its first channel is shown, never the one from before.
  after(ask::ShowCategory{ItemKind::Live, std::string("G2")});
  EXPECT_EQ(view.selected, 2u);
  EXPECT_EQ(view.selected_key, app->catalog->live.items[2].key());

  // A search shows its matches from the top with the first chosen.
  view.scroll_request = 300.0f;
  after(ask::TypeSearch{"channel 1"});
  EXPECT_EQ(view.selected, 11u);
  EXPECT_EQ(view.scroll_request, 0.0f);

  // Cleared, the category's list shows the channel chosen from the matches.
  view.scroll_request.reset();
  after(ask::TypeSearch{""});
  EXPECT_EQ(view.selected, 11u);
  EXPECT_EQ(view.scroll_request, shown_row_offset(3));
}

TEST_F(PageIntentsTest, PlaylistCardsAndTheSearchBox) {
  Intents intents;
  app->screen = Screen{Screen::Kind::Settings, ItemKind::Live};
  intents.push(ask::TypeSearch{"news"});
  intents.push(ask::EditPlaylist{99});  // removed meanwhile: no editor
  intents.apply_to(*app);
  EXPECT_EQ(app->search, "news");
  EXPECT_EQ(app->screen, Screen::home());
  EXPECT_FALSE(app->playlist_form);

  app->screen = Screen{Screen::Kind::Playlists, ItemKind::Live};
  intents.push(ask::UsePlaylist{2});
  intents.apply_to(*app);
  EXPECT_EQ(app->store.active, 2u);
  EXPECT_EQ(app->screen, Screen::home());
}

TEST_F(PageIntentsTest, CopiedTextGoesToTheClipboardWithItsNoticeAndFramesAreAskedFor) {
  Intents intents;
  intents.push(ask::CopyText{"ABC123", "Code copied"});
  intents.push(ask::FrameWithin{std::chrono::milliseconds(40)});
  intents.apply_to(*app);
  EXPECT_EQ(app->window_requests.clipboard, "ABC123");
  ASSERT_FALSE(app->toasts.empty());
  EXPECT_EQ(app->toasts.back().text, "Code copied");
  EXPECT_LE(app->end_frame(0.0), std::chrono::milliseconds(40));
  EXPECT_TRUE(intents.asked().empty());  // carried out once
}

}  // namespace
}  // namespace kerno

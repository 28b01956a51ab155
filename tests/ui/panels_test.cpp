#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string>

#include "app/playlist_texts.hpp"
#include "app/screen_texts.hpp"
#include "cloud/vendor.hpp"
#include "net/address.hpp"
#include "support/app_fakes.hpp"
#include "support/headless_ui.hpp"
#include "support/mark_recorder.hpp"
#include "support/temp_data_dir.hpp"
#include "support/ui_checks.hpp"
#include "support/whole_window.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "ui/central_panel.hpp"
#include "ui/notices.hpp"
#include "ui/panels.hpp"
#include "ui/sidebar.hpp"
#include "ui/top_bar.hpp"
#include "widgets/basics.hpp"

namespace kerno {
namespace {

using testing::in_window;

class Panels : public ::testing::Test {
 protected:
  void SetUp() override {
    apply_dark_scheme(ImGui::GetStyle());
    apply_text_styles(ImGui::GetStyle());
    app_ = harness_.make_app();
  }
  App& app() { return *app_; }
  void add_playlist(uint64_t id, const std::string& name) {
    app().store.playlists.push_back(testing::xtream_playlist(id, "http://127.0.0.1:9", name));
    app().store.active = id;
  }
  void load_catalog(size_t live, size_t movies, size_t series) {
    app().catalog = std::make_shared<const Catalog>(
        testing::sample_catalog(live, movies, series, harness_.clock->unix - 7200));
  }

  testing::TempDataDir data_;
  testing::AppHarness harness_;
  std::unique_ptr<App> app_;
  testing::HeadlessUi ui_;
};

TEST_F(Panels, CentralPanelChoosesThePageByScreenAndLibrary) {
  using K = Screen::Kind;
  using C = CentralContent;
  const Screen favorites{K::Favorites, ItemKind::Live}, recent{K::Recent, ItemKind::Live};
  const Screen playlists{K::Playlists, ItemKind::Live}, settings{K::Settings, ItemKind::Live};
  struct Case {
    bool playlist, catalog;
    std::string search;
    Screen screen;
    CentralContent want;
  };
  const Case cases[] = {
      {false, false, "", Screen::home(), C::Welcome},
      {false, false, "", Screen::browse_of(ItemKind::Live), C::Welcome},
      {false, false, "", favorites, C::Welcome},
      {false, false, "", recent, C::Welcome},
      {false, false, "", playlists, C::Playlists},
      {false, false, "", settings, C::Settings},
      {true, false, "", Screen::home(), C::NoCatalog},
      {true, false, "", Screen::browse_of(ItemKind::Movie), C::NoCatalog},
      {true, false, "", favorites, C::Favorites},
      {true, false, "", recent, C::Recent},
      {true, true, "   ", Screen::home(), C::Home},
      {true, true, " news ", Screen::home(), C::Search},
      {true, true, "news", Screen::browse_of(ItemKind::Series), C::Browse},
      {true, true, "news", settings, C::Settings},
  };
  for (const Case& c : cases) {
    app().store.playlists.clear();
    app().store.active.reset();
    if (c.playlist) add_playlist(1, "TV");
    app().catalog.reset();
    if (c.catalog) load_catalog(3, 3, 3);
    app().search = c.search;
    app().screen = c.screen;
    EXPECT_EQ(central_content(app()), c.want) << static_cast<int>(c.screen.kind) << " '" << c.search << "'";
  }
}

TEST_F(Panels, PagesAndHintsHaveTheirTitles) {
  using K = Screen::Kind;
  const std::tuple<Screen, const char*, std::string_view> cases[] = {
      {Screen::home(), "Home", "🔍  Search channels, movies and series      Ctrl+F"_ui},
      {Screen::browse_of(ItemKind::Live), "Live TV", "🔍  Search live tv      Ctrl+F"_ui},
      {Screen::browse_of(ItemKind::Movie), "Movies", "🔍  Search movies      Ctrl+F"_ui},
      {Screen::browse_of(ItemKind::Series), "Series", "🔍  Search series      Ctrl+F"_ui},
      {Screen{K::Favorites, ItemKind::Live}, "Favorites", "🔍  Search favorites      Ctrl+F"_ui},
      {Screen{K::Recent, ItemKind::Live}, "Recently watched", "🔍  Search history      Ctrl+F"_ui},
      {Screen{K::Playlists, ItemKind::Live}, "Playlists", "🔍  Search channels, movies and series      Ctrl+F"_ui},
      {Screen{K::Settings, ItemKind::Live}, "Settings", "🔍  Search channels, movies and series      Ctrl+F"_ui},
      {Screen::player(), "Now playing", "🔍  Search channels, movies and series      Ctrl+F"_ui},
  };
  for (const auto& [screen, title, hint] : cases) {
    app().screen = screen;
    EXPECT_EQ(screen_title(app()), title);
    EXPECT_EQ(search_hint(app()), hint);
  }
}

TEST_F(Panels, SelectorStatusFollowsTheLoad) {
  add_playlist(1, "Family TV");
  const Playlist* active = app().store.find_playlist(1);
  app().loading.reset();
  app().load_error.reset();
  EXPECT_EQ(playlist_status(app(), active).text, "Xtream Codes");
  EXPECT_EQ(playlist_status(app(), nullptr).text, "");

  app().load_error = "Couldn't reach the server.";
  EXPECT_EQ(playlist_status(app(), active).text, "Couldn't load");
  EXPECT_TRUE(playlist_status(app(), active).error);

  LoadingState loading;
  loading.started = harness_.clock->instant;
  app().loading = loading;
  harness_.clock->advance(std::chrono::seconds(3));
  EXPECT_EQ(playlist_status(app(), active).text, "Loading… 3s");
  EXPECT_FALSE(playlist_status(app(), active).error);
  app().loading->refreshing_in_place = true;
  EXPECT_EQ(playlist_status(app(), active).text, "Updating…");

  app().loading.reset();
  app().load_error.reset();
  load_catalog(1000, 234, 0);
  EXPECT_EQ(playlist_status(app(), active).text, "1,234 items · 2 h ago");
  EXPECT_EQ(section_badge(app(), ItemKind::Live), "1,000");
  EXPECT_EQ(section_badge(app(), ItemKind::Series), std::nullopt);
}

TEST_F(Panels, PlayerStatusNamesThePlayerThatWillPlay) {
  enum class Builtin { None, Starting, Ready };
  struct Case {
    PlayerChoice choice;
    Builtin builtin;
    bool vlc;
    const char* text;
    bool available;
  };
  const Case cases[] = {
      {PlayerChoice::Auto, Builtin::Ready, true, "Built-in player ready", true},
      {PlayerChoice::Auto, Builtin::None, true, "Plays in VLC", true},
      {PlayerChoice::Auto, Builtin::None, false, "Plays in default app", false},
      {PlayerChoice::Builtin, Builtin::None, false, "Plays in Kerno", false},
      // Starting after the first frame: it will play the streams.
      {PlayerChoice::Auto, Builtin::Starting, true, "Plays in Kerno", true},
      {PlayerChoice::Builtin, Builtin::Starting, false, "Plays in Kerno", true},
      {PlayerChoice::Vlc, Builtin::Ready, false, "Plays in VLC", false},
      {PlayerChoice::Mpv, Builtin::Ready, false, "Plays in mpv", false},
      {PlayerChoice::System, Builtin::Ready, true, "Plays in default app", false},
      {PlayerChoice::Custom, Builtin::Ready, true, "Plays in custom player", false},
  };
  std::shared_ptr<BuiltinPlayer> builtin = app().player.shared();
  for (const Case& c : cases) {
    app().store.settings.player = c.choice;
    app().player = c.builtin == Builtin::Ready ? builtin : nullptr;
    app().player_starting = c.builtin == Builtin::Starting;
    app().players.vlc.reset();
    if (c.vlc) app().players.vlc = "/usr/bin/vlc";
    EXPECT_EQ(sidebar_player_line(app()), c.text);
    EXPECT_EQ(player_label(app()).available, c.available) << c.text;
  }
  app().store.settings.player = PlayerChoice::Custom;
  app().store.settings.custom_player = data_.path() / "My Player.sh";
  EXPECT_EQ(player_label(app()).name, "My Player");
  EXPECT_FALSE(player_label(app()).available);
}

// The sidebar as the shell draws it (240 px wide, margins 14 and 18 / 14) in
// a window `height` tall; what it asked for, not yet applied.
Intents draw_sidebar(App& app, BrandTextures& brand, float height) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(240, height));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 18.0f));
  ImGui::Begin("sidebar", nullptr, ImGuiWindowFlags_NoDecoration);
  ImGui::PopStyleVar();
  Intents intents;
  sidebar_panel(app, brand, intents);
  ImGui::End();
  return intents;
}

TEST_F(Panels, SidebarNavigationAndTheAddButton) {
  BrandTextures brand;
  auto page = [&] {
    draw_sidebar(app(), brand, 740).apply_to(app());
  };
  ui_.frame(page);
  // Empty library: the add button sits right under the brand header.
  ImGuiWindow* window = ImGui::FindWindowByName("sidebar");
  ASSERT_NE(window, nullptr);
  const float add_y = window->Pos.y + 8.0f + 38.0f + 8.0f + 18.0f + 18.0f;
  ui_.click(ImVec2(60, add_y), page);
  ASSERT_TRUE(app().playlist_form.has_value());
  EXPECT_EQ(app().playlist_form->kind, SourceKind::Link);
  EXPECT_FALSE(app().playlist_form->edit_id);

  // Walking down the entries with clicks visits every page of the two groups in order.
  std::vector<Screen> visited;
  // Each click starts from a screen no entry leads to.
  for (float y = add_y + 30.0f; y < 560.0f; y += 19.0f) {
    const Screen before{Screen::Kind::Player, ItemKind::Live};
    app().screen = before;
    ui_.click(ImVec2(100, y), page);
    const Screen now = app().screen;
    if (!(now == before) && (visited.empty() || !(visited.back() == now))) visited.push_back(now);
  }
  using K = Screen::Kind;
  EXPECT_EQ(visited, (std::vector<Screen>{Screen::home(), Screen::browse_of(ItemKind::Live),
                                          Screen::browse_of(ItemKind::Movie), Screen::browse_of(ItemKind::Series),
                                          Screen{K::Favorites, ItemKind::Live}, Screen{K::Recent, ItemKind::Live}}));
}

// A frame of the sidebar at a window height.
void sidebar_frame(App& app, testing::HeadlessUi& ui, float height) {
  BrandTextures brand;
  ImGui::GetIO().DisplaySize = ImVec2(960.0f, height);
  ui.frame([&] { draw_sidebar(app, brand, height); });
}

TEST_F(Panels, TheSidebarFitsTheSmallestWindow) {
  add_playlist(1, "TV");
  load_catalog(10, 10, 10);
  for (const float height : {600.0f, 740.0f}) {
    // Where its entries and the player line stand.
    testing::MarkRecorder marks;
    sidebar_frame(app(), ui_, height);
    for (const char* name : {"nav-Recently watched", "nav-Playlists", "nav-Settings", "player-status-line"})
      ASSERT_TRUE(marks.has(name)) << name;
    EXPECT_LE(marks.rect("player-status-line").Max.y, height - 14.0f) << height;
    EXPECT_LE(marks.rect("nav-Recently watched").Max.y, marks.rect("nav-Playlists").Min.y) << height;
    EXPECT_LE(marks.rect("nav-Playlists").Max.y, marks.rect("nav-Settings").Min.y) << height;
    const float spacing = marks.rect("nav-Live TV").Min.y - marks.rect("nav-Home").Max.y;
    EXPECT_GE(spacing, 0.0f);
    // Where there is room, nothing is squeezed.
    if (height == 740.0f) {
      EXPECT_FLOAT_EQ(spacing, ImGui::GetStyle().ItemSpacing.y);
    }
  }
}

// The sidebar's entry of each kind bears the name (and icon) its pages and
// the top bar use, and leads to that kind's page.
TEST_F(Panels, EachKindsEntryIsNamedAsItsPageAndLeadsThere) {
  add_playlist(1, "TV");
  load_catalog(10, 10, 10);
  BrandTextures brand;
  testing::MarkRecorder marks;
  auto sidebar = [&] {
    draw_sidebar(app(), brand, 740).apply_to(app());
  };
  for (const ItemKind kind : {ItemKind::Live, ItemKind::Movie, ItemKind::Series}) {
    const std::string name = "nav-" + std::string(kind_display_name(kind));
    app().screen = Screen::home();
    ui_.frame(sidebar);
    ASSERT_TRUE(marks.has(name)) << name;
    ui_.click(marks.centre(name), sidebar);
    EXPECT_EQ(app().screen, Screen::browse_of(kind)) << name;
    EXPECT_EQ(screen_title(app()), kind_display_name(kind)) << name;
  }
}

// Fifteen playlists at 960 x 600: the switcher stays inside the window, "Add
// playlist" and "Manage playlists" show below the list, and the wheel and the
// keys scroll the list to its last playlist, which a click then chooses.
TEST_F(Panels, TheSwitcherScrollsInsideTheSmallestWindow) {
  for (uint64_t id = 1; id <= 15; ++id) add_playlist(id, "Playlist " + std::to_string(id));
  app().store.active = 1;
  testing::MarkRecorder marks;
  BrandTextures brand;
  ImGui::GetIO().DisplaySize = ImVec2(960.0f, 600.0f);
  const auto draw = [&] {
    draw_sidebar(app(), brand, 600).apply_to(app());
  };
  const auto settle = [&] {
    for (int i = 0; i < 3; ++i) ui_.frame(draw);
  };
  settle();
  ASSERT_TRUE(marks.has("playlist-selector"));
  ui_.click(marks.centre("playlist-selector"), draw);
  settle();
  for (const char* name : {"menu-playlist-switcher", "switcher-list", "switcher-add", "switcher-manage"}) {
    ASSERT_TRUE(marks.has(name)) << name;
    EXPECT_LE(marks.rect(name).Max.y, 600.0f) << name;
  }
  const ImRect list = marks.rect("switcher-list");
  EXPECT_LE(list.Max.y, marks.rect("switcher-add").Min.y);
  EXPECT_GT(marks.rect("switcher-15").Max.y, list.Max.y);  // the last ones are below the list's end

  // A row's rectangle takes in half the spacing around it.
  const float half_spacing = ImGui::GetStyle().ItemSpacing.y * 0.5f;
  const auto whole_in_list = [&](const char* row) {
    return marks.rect(row).Min.y >= list.Min.y - half_spacing && marks.rect(row).Max.y <= list.Max.y + half_spacing;
  };
  // The wheel over the list brings the last playlist into it.
  ui_.move_mouse(list.GetCenter());
  for (int i = 0; i < 10 && !whole_in_list("switcher-15"); ++i) {
    ImGui::GetIO().AddMouseWheelEvent(0.0f, -1.0f);
    settle();
  }
  EXPECT_TRUE(whole_in_list("switcher-15"));
  EXPECT_FALSE(whole_in_list("switcher-1"));
  // Home goes back to the first, End to the last.
  ui_.press_key(ImGuiKey_Home, draw);
  settle();
  EXPECT_TRUE(whole_in_list("switcher-1"));
  EXPECT_FALSE(whole_in_list("switcher-15"));
  ui_.press_key(ImGuiKey_End, draw);
  settle();
  EXPECT_TRUE(whole_in_list("switcher-15"));

  ui_.click(marks.centre("switcher-15"), draw);
  EXPECT_EQ(app().store.active, 15u);
}

// Seventeen playlists: the switcher ends above the Playlists entry. Escape
// closes it; so does a click on that entry, which does nothing else (it
// neither lands on a playlist nor changes the page).
TEST_F(Panels, EscapeOrAClickOutsideClosesTheSwitcherAndDoesNothingElse) {
  for (uint64_t id = 1; id <= 17; ++id) add_playlist(id, "Playlist " + std::to_string(id));
  app().store.active = 1;
  app().screen = Screen::home();
  testing::MarkRecorder marks;
  BrandTextures brand;
  ImGui::GetIO().DisplaySize = ImVec2(1280.0f, 740.0f);
  std::vector<std::string> asked;
  const auto draw = [&] {
    Intents intents = draw_sidebar(app(), brand, 740);
    if (!intents.asked().empty()) asked.push_back("something");
    intents.apply_to(app());
  };
  const auto open = [&] {
    ui_.click(marks.centre("playlist-selector"), draw);
    for (int i = 0; i < 3; ++i) ui_.frame(draw);
    return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup);
  };
  for (int i = 0; i < 3; ++i) ui_.frame(draw);
  ASSERT_TRUE(open());
  ASSERT_TRUE(marks.has("menu-playlist-switcher"));
  EXPECT_LT(marks.rect("menu-playlist-switcher").Max.y, marks.rect("nav-Playlists").Min.y);
  EXPECT_GT(marks.rect("switcher-17").Max.y, marks.rect("switcher-list").Max.y);  // the list scrolls

  ui_.press_key(ImGuiKey_Escape, draw);
  EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup));

  ASSERT_TRUE(open());
  asked.clear();
  ui_.click(marks.centre("nav-Playlists"), draw);
  EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(app().store.active, 1u);
  EXPECT_EQ(app().screen, Screen::home());
  // With the switcher closed, the same click goes to the Playlists page.
  for (int i = 0; i < 30; ++i) ui_.frame(draw);
  ui_.click(marks.centre("nav-Playlists"), draw);
  EXPECT_EQ(app().screen, (Screen{Screen::Kind::Playlists, ItemKind::Live}));
}

// Every name in the switcher starts at its row's margin, a right-to-left one too.
TEST_F(Panels, SwitcherNamesStartAtTheirRowsMargin) {
  add_playlist(1, "TV");
  add_playlist(2, "Family TV");
  add_playlist(3, "\u05E2\u05E8\u05D5\u05E6\u05D9\u05DD");  // Hebrew: channels
  app().store.active = 1;
  testing::MarkRecorder marks;
  BrandTextures brand;
  ImGui::GetIO().DisplaySize = ImVec2(1280.0f, 740.0f);
  const auto draw = [&] {
    draw_sidebar(app(), brand, 740);  // what it asks is not carried out
  };
  for (int i = 0; i < 3; ++i) ui_.frame(draw);
  ui_.click(marks.centre("playlist-selector"), draw);
  ui_.move_mouse(ImVec2(600, 600));  // no row hovered
  for (int i = 0; i < 3; ++i) ui_.frame(draw);
  for (const char* row : {"switcher-2", "switcher-3"}) {
    ASSERT_TRUE(marks.has(row)) << row;
    const testing::VertexBox name = testing::colour_box(palette::TEXT_SOFT, marks.rect(row).Min, marks.rect(row).Max);
    ASSERT_TRUE(name.found) << row;
    // 8 px in from the row, whose highlight takes in half the spacing at its left.
    const float margin = marks.rect(row).Min.x + ImGui::GetStyle().ItemSpacing.x * 0.5f + 8.0f;
    EXPECT_NEAR(name.min.x, margin, 1.5f) << row;
  }
}

// A click on a timed notice reaches the page under it; a notice that waits
// to be dismissed goes with a click on its ✖, which reaches nothing else.
TEST_F(Panels, ANoticeThatWaitsGoesWithItsCross) {
  app().toasts.clear();
  app().push_toast("Playlist updated", ToastKind::Success);
  app().push_toast("Your library couldn't be read.\nlibrary.json.damaged-1", ToastKind::Error,
                   ToastLife::UntilDismissed);
  testing::MarkRecorder marks;
  int page_clicks = 0;
  const auto draw = [&] {
    in_window([&] {
      if (clickable_area("page", ImGui::GetContentRegionAvail()).clicked) ++page_clicks;
    });
    Intents intents;
    notice_area(app().toasts, NoticeOffset{}, intents);
    intents.apply_to(app());
  };
  for (int i = 0; i < 3; ++i) ui_.frame(draw);
  ASSERT_TRUE(marks.has("notices"));
  EXPECT_FALSE(marks.has("notice-dismiss-0"));  // the timed one has none
  ASSERT_TRUE(marks.has("notice-dismiss-1"));
  const ImVec2 timed(marks.centre("notices").x, marks.rect("notices").Min.y + 10.0f);

  ui_.click(marks.centre("notice-dismiss-1"), draw);
  ASSERT_EQ(app().toasts.size(), 1u);
  EXPECT_EQ(app().toasts[0].text, "Playlist updated");
  EXPECT_EQ(page_clicks, 0);
  for (int i = 0; i < 30; ++i) ui_.frame(draw);
  ui_.click(timed, draw);
  EXPECT_EQ(page_clicks, 1);
}

TEST_F(Panels, TypingOnSettingsGoesHomeAndOnFavoritesStays) {
  using K = Screen::Kind;
  for (const auto& [from, to] : {std::pair{Screen{K::Settings, ItemKind::Live}, Screen::home()},
                                 std::pair{Screen{K::Favorites, ItemKind::Live}, Screen{K::Favorites, ItemKind::Live}}}) {
    auto page = [&] {
      Intents intents;
      in_window([&] { top_bar_panel(app(), intents); });
      intents.apply_to(app());
    };
    // The field of the previous round lets go; the toolkit writes its last
    // text back once in the next frame, before the round starts afresh.
    ImGui::ClearActiveID();
    ui_.frame(page);
    app().screen = from;
    app().search.clear();
    app().focus_search = true;
    ui_.frame(page);
    EXPECT_FALSE(app().focus_search);
    ui_.frame(page);
    ImGui::GetIO().AddInputCharactersUTF8("news 📺");
    ui_.frame(page);
    ui_.frame(page);
    EXPECT_EQ(app().search, "news 📺");
    EXPECT_EQ(app().screen, to);
  }
}

// The search field keeps its rectangle while the user types (the ✖ shows),
// while a load runs (the spinner stands for the refresh button), as the
// clock's minutes pass (their digits are not all as wide) and without a
// playlist: everything right of it keeps its room.
TEST(TopBarPlaces, TheSearchFieldNeverMoves) {
  testing::TempDataDir data;
  testing::AppHarness harness;
  std::unique_ptr<App> app = harness.start_with_one_playlist();
  app->loading.reset();
  app->catalog = std::make_shared<const Catalog>(testing::sample_catalog(3, 3, 3));
  testing::WholeWindow window(*app);
  for (const ImVec2 size : {ImVec2(960.0f, 600.0f), ImVec2(1280.0f, 740.0f)}) {
    SCOPED_TRACE(size.x);
    app->search.clear();
    app->loading.reset();
    app->store.active = 1;
    const ImRect first = window.draw(size).rect("search");
    EXPECT_LE(first.Max.x, size.x);
    const auto stays = [&](const std::string& when) {
      ASSERT_TRUE(window.draw(size).has("search")) << when;
      const ImRect now = window.marks().rect("search");
      EXPECT_EQ(now.Min.x, first.Min.x) << when;
      EXPECT_EQ(now.Max.x, first.Max.x) << when;
      EXPECT_EQ(now.Min.y, first.Min.y) << when;
    };
    app->search = "m";
    stays("typed");
    LoadingState loading;
    loading.started = harness.clock->instant;
    app->loading = loading;
    stays("loading with a text");
    app->search.clear();
    stays("loading");
    app->loading.reset();
    for (int minute = 1; minute <= 120; ++minute) {
      harness.clock->advance(std::chrono::minutes(1));
      stays("after " + std::to_string(minute) + " min");
    }
    app->store.active.reset();
    stays("no active playlist");
  }
}

// The brand mark and the help links open their page in the browser, or the
// mail program.
TEST(WebLinks, TheBrandMarkAndTheHelpLinksOpenTheirPages) {
  testing::TempDataDir data;
  testing::AppHarness harness;
  std::unique_ptr<App> app = harness.start(Store{});
  app->screen = Screen{Screen::Kind::Settings, ItemKind::Live};
  testing::WholeWindow window(*app);
  const std::string site(vendor_base_url());
  const std::pair<const char*, std::string> links[] = {
      {"brand-mark", site},
      {"help-site", site},
      {"help-guide", site + "/download"},
      {"help-mail", "mailto:support@" + url_host_name(site)},
  };
  for (const auto& [mark, address] : links) {
    harness.opened_links.clear();
    ASSERT_TRUE(window.click(mark, ImVec2(1280.0f, 3000.0f))) << mark;
    EXPECT_EQ(harness.opened_links, std::vector<std::string>{address}) << mark;
  }
}

// What is drawn reads the App's clock: a test clock far from the wall
// clock moves the sidebar's and the playlists page's "updated … ago" alone.
TEST(AppClock, TheTimesDrawnFollowTheAppsClock) {
  testing::TempDataDir data;
  testing::AppHarness harness;
  std::unique_ptr<App> app = harness.start_with_one_playlist();
  app->loading.reset();
  harness.clock->unix += 10 * 365 * 86400;  // years after the wall clock
  app->catalog = std::make_shared<const Catalog>(testing::sample_catalog(3, 2, 1, harness.clock->unix - 7200));
  app->screen = Screen{Screen::Kind::Playlists, ItemKind::Live};
  testing::WholeWindow window(*app);
  const Playlist* active = app->store.find_playlist(1);
  using std::chrono::hours;
  for (const auto& [later, said] : {std::pair{hours(0), "2 h ago"}, {hours(24), "yesterday"}}) {
    harness.clock->advance(later);
    EXPECT_EQ(playlist_status(*app, active).text, std::string("6 items · ") + said);
    const std::string line = "3 channels · 2 movies · 1 series  ·  updated " + std::string(said);
    EXPECT_TRUE(window.draw(ImVec2(1280.0f, 740.0f)).has("playlist-detail-1-" + line)) << line;
  }
}

// At 960 the active card's detail line goes on over a second line, broken
// between its parts: every part is drawn whole, none cut.
TEST(PlaylistsPage, TheCardShowsItsWholeDetailLineAt960) {
  testing::TempDataDir data;
  testing::AppHarness harness;
  std::unique_ptr<App> app = harness.start_with_one_playlist();
  app->loading.reset();
  app->store.playlists[0].account = Account{"Active", 1'900'000'000, "2", "0"};
  app->catalog = std::make_shared<const Catalog>(testing::sample_catalog(1200, 5300, 880, harness.clock->unix - 360));
  app->screen = Screen{Screen::Kind::Playlists, ItemKind::Live};
  testing::WholeWindow window(*app);
  const std::string detail = playlist_detail_line(app->store.playlists[0], app->catalog.get(), harness.clock->unix);
  for (const ImVec2 size : {ImVec2(1280.0f, 740.0f), ImVec2(960.0f, 600.0f)}) {
    SCOPED_TRACE(size.x);
    std::vector<std::string> rows;
    std::vector<ImRect> places;
    const std::string prefix = "playlist-detail-row-1-";
    for (const auto& [name, rect] : window.draw(size).all()) {
      if (name.rfind(prefix, 0) != 0) continue;
      rows.push_back(name.substr(name.find('-', prefix.size()) + 1));  // in row order: one digit
      places.push_back(rect);
    }
    ASSERT_FALSE(rows.empty());
    std::string joined;
    for (const std::string& row : rows) joined += (joined.empty() ? "" : "  \u00B7  ") + row;
    EXPECT_EQ(joined, detail);
    for (size_t i = 1; i < places.size(); ++i) EXPECT_GT(places[i].Min.y, places[i - 1].Min.y);
    if (size.x == 960.0f) {
      EXPECT_GE(rows.size(), 2u) << "wrapped";
    }
  }
}

}  // namespace
}  // namespace kerno

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string>

#include "app/playlist_texts.hpp"
#include "pages/pages.hpp"
#include "support/app_fakes.hpp"
#include "support/headless_ui.hpp"
#include "support/mark_recorder.hpp"
#include "support/secret_links.hpp"
#include "support/temp_data_dir.hpp"
#include "support/ui_checks.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"

namespace kerno {
namespace {

using testing::in_window;

// The playlist pages drawn in headless frames, clicked by the names they mark.
class PlaylistPages : public ::testing::Test {
 protected:
  void SetUp() override {
    apply_dark_scheme(ImGui::GetStyle());
    apply_text_styles(ImGui::GetStyle());
    images_ = testing::offline_loader();
  }

  void start(const Store& store) { app_ = harness_.start(store); }
  App& app() { return *app_; }
  // A page drawn as the window draws it: what it asked for is applied after it.
  std::function<void()> applied(std::function<void(Intents&)> draw) {
    return [this, draw] {
      Intents intents;
      draw(intents);
      intents.apply_to(app());
    };
  }
  // Draws once, then clicks the item marked `name`.
  void click(const std::string& name, const std::function<void()>& draw) {
    // Two frames: areas that size themselves to their content settle in the first.
    ui_.frame([&] { in_window(draw); });
    ui_.frame([&] { in_window(draw); });
    ASSERT_TRUE(marks_.has(name)) << name;
    ui_.click(marks_.centre(name), [&] { in_window(draw); });
  }

  testing::TempDataDir data_;
  testing::AppHarness harness_;
  std::unique_ptr<App> app_;
  testing::HeadlessUi ui_;
  std::unique_ptr<ImageLoader> images_;
  BrandTextures brand_;
  testing::MarkRecorder marks_;
};

TEST_F(PlaylistPages, CardsOfLikeNamedPlaylistsActApart) {
  // Names that would be formats or IDs if drawn as labels.
  Store store;
  store.playlists = {testing::xtream_playlist(1, "http://tv.example", "50% ##HD"),
                     testing::xtream_playlist(2, "http://tv.example", "50% ##HD")};
  store.active = 1;
  start(store);
  app().loading.reset();
  auto page = applied([&](Intents& intents) { playlists_page(app(), intents); });

  click("playlist-delete-2", page);
  EXPECT_EQ(app().pending_delete, 2u);
  click("playlist-edit-2", page);
  ASSERT_TRUE(app().playlist_form);
  EXPECT_EQ(app().playlist_form->edit_id, 2u);
  EXPECT_EQ(app().playlist_form->kind, SourceKind::Login);
  EXPECT_FALSE(app().playlist_form->show_password);

  // "Use this playlist" on the other card makes it active and goes Home.
  app().screen = Screen{Screen::Kind::Playlists, ItemKind::Live};
  click("playlist-use-2", page);
  EXPECT_EQ(app().store.active, 2u);
  EXPECT_EQ(app().screen, Screen::home());
  EXPECT_TRUE(app().loading);
}

TEST_F(PlaylistPages, EditAndDeleteAreSquareInsideTheCard) {
  Store store;
  store.playlists = {testing::xtream_playlist(1, "http://tv.example", "TV"),
                     testing::xtream_playlist(2, "http://tv.example", "Other")};
  store.active = 1;
  start(store);
  auto page = applied([&](Intents& intents) { playlists_page(app(), intents); });
  ui_.frame([&] { in_window(page); });
  ui_.frame([&] { in_window(page); });
  const float inner_right = ImGui::GetIO().DisplaySize.x - 18.0f;  // the card's margin
  for (const char* id : {"1", "2"}) {
    const ImRect edit = marks_.rect(std::string("playlist-edit-") + id);
    const ImRect bin = marks_.rect(std::string("playlist-delete-") + id);
    EXPECT_FLOAT_EQ(edit.GetWidth(), 32.0f) << id;
    EXPECT_FLOAT_EQ(bin.GetWidth(), 32.0f) << id;
    EXPECT_FLOAT_EQ(edit.GetHeight(), 32.0f) << id;
    EXPECT_FLOAT_EQ(bin.Min.x - edit.Max.x, ImGui::GetStyle().ItemSpacing.x) << id;
    EXPECT_LE(bin.Max.x, inner_right) << id;
    // The pencil and the bin are drawn large enough to read: most of the button.
    for (const ImRect& button : {edit, bin}) {
      const testing::VertexBox icon = testing::colour_box(palette::TEXT_SOFT, button.Min, button.Max);
      ASSERT_TRUE(icon.found) << id;
      EXPECT_GE(icon.max.x - icon.min.x, 14.0f) << id;
      EXPECT_GE(icon.max.y - icon.min.y, 14.0f) << id;
    }
  }
  // Each says what it does when the pointer rests on it.
  for (const char* name : {"playlist-edit-1", "playlist-delete-1"}) {
    ui_.move_mouse(marks_.centre(name));
    for (int i = 0; i < 40; ++i) ui_.frame([&] { in_window(page); });
    ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    ASSERT_NE(tip, nullptr) << name;
    EXPECT_TRUE(tip->Active) << name;
    ui_.move_mouse(ImVec2(1.0f, 1.0f));
    for (int i = 0; i < 3; ++i) ui_.frame([&] { in_window(page); });
    EXPECT_FALSE(tip->Active) << name;
  }
}

TEST_F(PlaylistPages, TheActiveCardCannotRefreshWhileALoadRuns) {
  Store store;
  store.playlists = {testing::xtream_playlist(1, "http://tv.example", "TV")};
  store.active = 1;
  start(store);
  ASSERT_TRUE(app().loading);
  harness_.jobs->jobs.clear();
  auto page = applied([&](Intents& intents) { playlists_page(app(), intents); });
  click("playlist-refresh-1", page);
  EXPECT_EQ(harness_.jobs->count(JobKind::PlaylistLoad), 0u);

  app().loading.reset();
  click("playlist-refresh-1", page);
  EXPECT_EQ(harness_.jobs->count(JobKind::PlaylistLoad), 1u);
}

TEST_F(PlaylistPages, DeleteConfirmationAnswers) {
  Store store;
  store.playlists = {testing::xtream_playlist(1, "http://tv.example", "TV")};
  start(store);
  app().pending_delete = 1;
  DeleteChoice choice = DeleteChoice::None;
  auto body = [&] {
    Intents intents;
    delete_dialog(app(), DialogClose::Stay, intents);
    const DeleteChoice now = testing::last_asked<ask::DeleteAnswer>(intents).value().choice;
    if (now != DeleteChoice::None) choice = now;
  };
  click("delete-cancel", body);
  EXPECT_EQ(choice, DeleteChoice::Cancel);
  choice = DeleteChoice::None;
  click("delete-confirm", body);
  EXPECT_EQ(choice, DeleteChoice::Delete);
}

TEST_F(PlaylistPages, SwitcherReportsTheChosenRow) {
  Store store;
  store.playlists = {testing::xtream_playlist(1, "http://tv.example", "One"),
                     testing::link_playlist(2, "http://lists.example/a.m3u", "Two %s ##x")};
  store.active = 1;
  start(store);
  std::optional<uint64_t> chosen;
  bool add = false, manage = false;
  auto menu = [&] {
    const SwitcherChoice now = playlist_switcher_menu(app(), 200.0f, 210.0f, 700.0f);
    if (now.playlist) chosen = now.playlist;
    add = add || now.add;
    manage = manage || now.manage;
  };
  click("switcher-2", menu);
  EXPECT_EQ(chosen, 2u);
  click("switcher-add", menu);
  EXPECT_TRUE(add);
  click("switcher-manage", menu);
  EXPECT_TRUE(manage);
}

TEST_F(PlaylistPages, EditorTabsEyeAndEnter) {
  start(Store{});
  app().playlist_form = edit_form_from_playlist(testing::xtream_playlist(3, "http://tv.example", "TV"));
  app().playlist_form->error = "Enter both your username and password.";
  bool submit = false, cancel = false;
  auto body = [&] {
    Intents intents;
    // What the body reports, not carried out: the form stays open throughout.
    playlist_editor_dialog(*app().playlist_form, DialogClose::Stay, intents);
    const EditorChoice now = testing::last_asked<ask::EditorAnswer>(intents).value().choice;
    submit = submit || now.submit;
    cancel = cancel || now.cancel;
  };

  click("editor-eye", body);
  EXPECT_TRUE(app().playlist_form->show_password);
  click("editor-tab-Link", body);
  EXPECT_EQ(app().playlist_form->kind, SourceKind::Link);
  EXPECT_FALSE(app().playlist_form->error);
  // The login texts stay while another tab shows.
  EXPECT_EQ(app().playlist_form->password, "pass");
  EXPECT_FALSE(submit);
  click("editor-cancel", body);
  EXPECT_TRUE(cancel);

  // Enter anywhere submits, except while the file chooser is open.
  submit = false;
  ui_.press_key(ImGuiKey_Enter, [&] { in_window(body); });
  EXPECT_TRUE(submit);
  submit = false;
  app().playlist_form->browsing = true;
  ui_.press_key(ImGuiKey_Enter, [&] { in_window(body); });
  EXPECT_FALSE(submit);
  // The chooser's answer fills the path and the editor is usable again.
  app().handle_message(msg::PlaylistFileChosen{{platform::ChooserOutcome::Chosen, "/tv/list.m3u"}});
  EXPECT_FALSE(app().playlist_form->browsing);
  EXPECT_EQ(app().playlist_form->path, "/tv/list.m3u");
}

// Typing right after the editor opens, or after another tab is chosen, goes
// into that tab's first field.
TEST_F(PlaylistPages, TheEditorsFirstFieldTakesTheKeyboard) {
  start(Store{});
  app().playlist_form = new_form_on(SourceKind::Login);
  auto body = applied([&](Intents& intents) { playlist_editor_dialog(*app().playlist_form, DialogClose::Stay, intents); });
  // The keyboard moves to the field over the frames after the click (a
  // person's first key comes later still).
  auto type = [&](const char* text) {
    for (int i = 0; i < 2; ++i) ui_.frame([&] { in_window(body); });
    ImGui::GetIO().AddInputCharactersUTF8(text);
    for (int i = 0; i < 3; ++i) ui_.frame([&] { in_window(body); });
  };
  type("tv.example:8080");
  EXPECT_EQ(app().playlist_form->server, "tv.example:8080");
  EXPECT_EQ(app().playlist_form->username, "");

  click("editor-tab-Link", body);
  type("http://lists.example/tv.m3u");
  EXPECT_EQ(app().playlist_form->url, "http://lists.example/tv.m3u");
  click("editor-tab-File", body);
  type("/home/me/tv.m3u");
  EXPECT_EQ(app().playlist_form->path, "/home/me/tv.m3u");
  EXPECT_EQ(app().playlist_form->server, "tv.example:8080");
}

TEST_F(PlaylistPages, WelcomeChoicesAndPairingCadence) {
  start(Store{});
  app().device_sync_running = false;
  app().last_device_sync.reset();
  harness_.jobs->jobs.clear();
  auto page = applied([&](Intents& intents) { welcome_page(app(), brand_, intents); });
  click("welcome-login", page);
  ASSERT_TRUE(app().playlist_form);
  EXPECT_EQ(app().playlist_form->kind, SourceKind::Login);
  EXPECT_FALSE(app().playlist_form->edit_id);
  click("welcome-link", page);
  EXPECT_EQ(app().playlist_form->kind, SourceKind::Link);
  // The card asked the pairing service once; a running sync is not doubled.
  EXPECT_EQ(harness_.jobs->count(JobKind::DeviceSync), 1u);
}

TEST_F(PlaylistPages, FailedLoadOffersRetryAndEdit) {
  Store store;
  store.playlists = {testing::link_playlist(1, "http://tv.example/get.php?username=a&password=secret", "TV")};
  store.active = 1;
  start(store);
  app().loading.reset();
  app().load_error = "Couldn't reach the server. (http://tv.example/get.php?username=a&password=secret)";
  harness_.jobs->jobs.clear();
  auto page = applied([&](Intents& intents) { no_catalog_page(app(), "TV", intents); });
  click("load-edit", page);
  ASSERT_TRUE(app().playlist_form);
  EXPECT_EQ(app().playlist_form->edit_id, 1u);
  app().playlist_form.reset();
  click("load-retry", page);
  EXPECT_TRUE(app().loading);
  EXPECT_FALSE(app().load_error);
  EXPECT_EQ(harness_.jobs->count(JobKind::PlaylistLoad), 1u);
  // The loading card now shows in its place.
  marks_.clear();
  ui_.frame([&] { in_window(page); });
  EXPECT_TRUE(marks_.has("loading-card"));
}

// A load's error that quotes a link, whatever form its login takes, shows
// on the failed page as the same sentence naming the link's server alone.
TEST_F(PlaylistPages, TheFailedPageNamesTheServerOnly) {
  Store store;
  store.playlists = {testing::link_playlist(1, "http://tv.example:8080/list.m3u", "TV")};
  store.active = 1;
  start(store);
  app().loading.reset();
  auto drawn = [&](const std::string& address) {
    app().load_error = "Couldn't reach the server. Check the address and your internet connection. (" + address +
                       " Connection Failed)";
    auto page = applied([&](Intents& intents) { no_catalog_page(app(), "TV", intents); });
    ui_.frame([&] { in_window(page); });
    ui_.frame([&] { in_window(page); });
    return testing::frame_vertices();
  };
  const auto server = drawn("http://tv.example:8080");
  for (const std::string& link : testing::secret_links("tv.example:8080")) EXPECT_TRUE(drawn(link) == server) << link;
  // The comparison sees the error's text: another server draws differently.
  EXPECT_FALSE(drawn("http://tv.example:8081") == server);
}

// A saved link shows its server and dots until the eye is clicked, whatever
// its form; what the user types shows as typed.
TEST_F(PlaylistPages, TheEditorShowsASavedLinksServerUntilTheEyeIsClicked) {
  start(Store{});
  // The field has the keyboard: a blinking cursor would tell frames apart.
  ImGui::GetIO().ConfigInputTextCursorBlink = false;
  auto body = applied([&](Intents& intents) { playlist_editor_dialog(*app().playlist_form, DialogClose::Stay, intents); });
  auto drawn = [&](const std::string& saved, bool shown = false, std::optional<std::string> typed = std::nullopt) {
    app().playlist_form = edit_form_from_playlist(testing::link_playlist(3, saved));
    app().playlist_form->show_password = shown;
    if (typed) app().playlist_form->url = *typed;
    marks_.clear();
    ui_.frame([&] { in_window(body); });
    ui_.frame([&] { in_window(body); });
    return testing::frame_vertices();
  };
  auto with_other_password = [](std::string link) {
    return link.replace(link.find(testing::kLinkPassword), testing::kLinkPassword.size(), "zz");
  };
  for (const std::string& link : testing::secret_links("tv.example:8080")) {
    EXPECT_TRUE(drawn(link) == drawn(with_other_password(link))) << link;
    EXPECT_TRUE(marks_.has("editor-eye")) << link;
  }
  const std::string link = testing::secret_links("tv.example:8080")[0];
  EXPECT_FALSE(drawn(link, true) == drawn(with_other_password(link), true));
  drawn(link);
  click("editor-eye", body);
  EXPECT_TRUE(app().playlist_form->show_password);
  EXPECT_EQ(app().playlist_form->url, link);
  // Typed in place of the saved link, or into a new form: in sight.
  EXPECT_FALSE(drawn(link, false, "http://tv.example:8080/a.m3u") == drawn(link, false, "http://tv.example:8080/b.m3u"));
  // A link that is its server alone has nothing to hide.
  drawn("http://tv.example:8080");
  EXPECT_FALSE(marks_.has("editor-eye"));
}

// The link field's three states, used as a person uses them: a saved link
// without a login is whole and takes typing; one with a login shows its
// server and dots until the field is clicked, then shows the link and takes
// what is typed or pasted at once; the eye masks it again.
TEST_F(PlaylistPages, TheLinkFieldTakesTypingAndPastingAtOnce) {
  start(Store{});
  ImGui::GetIO().ConfigInputTextCursorBlink = false;
  auto body = applied([&](Intents& intents) { playlist_editor_dialog(*app().playlist_form, DialogClose::Stay, intents); });
  auto settle = [&] {
    for (int i = 0; i < 2; ++i) ui_.frame([&] { in_window(body); });
  };
  auto type = [&](const char* text) {
    ImGui::GetIO().AddInputCharactersUTF8(text);
    settle();
  };
  auto paste = [&](const char* text) {
    ImGui::SetClipboardText(text);
    ImGuiIO& io = ImGui::GetIO();
    io.AddKeyEvent(ImGuiMod_Ctrl, true);
    io.AddKeyEvent(ImGuiKey_V, true);
    ui_.frame([&] { in_window(body); });
    io.AddKeyEvent(ImGuiKey_V, false);
    io.AddKeyEvent(ImGuiMod_Ctrl, false);
    settle();
  };
  // Each state as the editor opens on it: no field has the keyboard yet.
  auto field = [&] {
    ImGui::ClearActiveID();
    ui_.move_mouse(ImVec2(-FLT_MAX, -FLT_MAX));  // nothing hovered
    marks_.clear();
    settle();
    return testing::frame_vertices();
  };

  // Whole: nothing to mask, no eye, typing goes in after a click.
  const std::string plain = "http://127.0.0.1:45969/list.m3u";
  app().playlist_form = edit_form_from_playlist(testing::link_playlist(3, plain));
  const auto whole = field();
  EXPECT_FALSE(marks_.has("editor-eye"));
  app().playlist_form = edit_form_from_playlist(testing::link_playlist(3, "http://127.0.0.1:45969/other.m3u"));
  EXPECT_FALSE(field() == whole);  // the path shows
  app().playlist_form = edit_form_from_playlist(testing::link_playlist(3, plain));
  field();
  click("editor-url", body);
  type("8");
  EXPECT_EQ(app().playlist_form->url, plain + "8");

  // Masked: the server and dots, whatever the password; keys before a click go nowhere.
  const std::string secret = testing::secret_links("tv.example:8080")[0];
  app().playlist_form = edit_form_from_playlist(testing::link_playlist(4, secret));
  const auto masked = field();
  EXPECT_TRUE(marks_.has("editor-eye"));
  type("zz");
  EXPECT_EQ(app().playlist_form->url, secret);
  EXPECT_TRUE(field() == masked);

  // Shown by a click on the field: it takes typing and a paste at once.
  click("editor-url", body);
  EXPECT_TRUE(app().playlist_form->show_password);
  EXPECT_EQ(link_field(*app().playlist_form), LinkField::Shown);
  type("&x=1");
  EXPECT_EQ(app().playlist_form->url, secret + "&x=1");
  paste("&type=m3u");
  EXPECT_EQ(app().playlist_form->url, secret + "&x=1&type=m3u");

  // Escape puts back the saved link, never the dots it was shown as; the eye masks it again.
  ui_.press_key(ImGuiKey_Escape, [&] { in_window(body); });
  EXPECT_EQ(app().playlist_form->url, secret);
  EXPECT_FALSE(field() == masked);
  click("editor-eye", body);
  EXPECT_FALSE(app().playlist_form->show_password);
  EXPECT_TRUE(field() == masked);
}

}  // namespace
}  // namespace kerno

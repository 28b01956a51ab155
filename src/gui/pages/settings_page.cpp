// The settings page. Every change is handed to the App, which saves it at once.

#include <imgui.h>

#include <algorithm>
#include <string>

#include "app/settings_texts.hpp"
#include "pages/help_links.hpp"
#include "pages/page_parts.hpp"
#include "pages/pages.hpp"
#include "pages/pairing_card.hpp"
#include "players/external_players.hpp"
#include "store/files.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "updater/update.hpp"
#include "widgets/basics.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"
#include "widgets/text_input.hpp"

namespace kerno {

namespace {

// Caps the column's width; a narrower window gives every card the available width instead.
constexpr float kColumnWidth = 760.0f;
constexpr float kCardGap = 14.0f;
constexpr float kHintSize = 12.5f;
constexpr float kCustomPathWidth = 420.0f;

// Draws the body inside a framed card of the given width, then marks the card as one item so tests
// find it by id.
template <class Body>
void card(const char* id, float width, Body&& body) {
  framed_card(CardLook{palette::SURFACE, palette::BORDER, 14.0f, 20.0f, 1.0f, width}, body);
  mark_item(std::string("card-") + id);
}

void card_title(std::string_view title) { label(title, 17.0f, palette::TEXT, bold_family()); }
void body_text(std::string_view text) { label(text, kBodySize, palette::TEXT_MUTED, FontFace::Regular, TextWrap::AtWidth); }
void hint_text(std::string_view text) { label(text, kHintSize, palette::TEXT_DIM, FontFace::Regular, TextWrap::AtWidth); }

// Otherwise the next item starts the next line.
void wrap_before(float width) {
  ImGui::SameLine();
  // With 150 px left on the line and a 200-px button, the button goes to a new line.
  if (ImGui::GetContentRegionAvail().x < width) ImGui::NewLine();
}

void custom_player_row(const App& app, Intents& intents) {
  // Edits a copy of the stored path; only a reported edit sends the new text to the App.
  std::string program = app.store.settings.custom_player;
  ImGui::SetNextItemWidth(kCustomPathWidth);
  push_font(FontFace::Regular, kBodySize);
  StyleColors colours;
  colours.set(ImGuiCol_TextDisabled, palette::TEXT_DIM);
  // As tall as the "Browse…" button beside it.
  StyleVars vars;
  // The vertical padding is half of 36 minus the font size: at 14 px that gives 11 px above and
  // below.
  vars.set(ImGuiStyleVar_FramePadding, ImVec2(12.0f, (36.0f - ImGui::GetFontSize()) / 2.0f));
  const bool edited = text_input("##custom-player", program, ImGuiInputTextFlags_None, "/usr/bin/player");
  vars.pop();
  colours.pop();
  pop_font();
  mark_item("custom-player-path");
  if (edited) intents.push(ask::CustomPlayer{std::move(program)});
  ImGui::SameLine();
  // Browse is disabled while app.choosing_program is set, so no second request is sent meanwhile.
  ImGui::BeginDisabled(app.choosing_program);
  const bool browse = secondary_button("Browse\xE2\x80\xA6").clicked;
  ImGui::EndDisabled();
  mark_item("custom-player-browse");
  if (browse) intents.push(ask::BrowseCustomPlayer{});
}

void player_detection_row(Intents& intents) {
  const float top = ImGui::GetCursorPosY();
  const bool again = secondary_button("🔄  Look for players again"_ui).clicked;
  mark_item("look-for-players");
  // Both links are centred on the button's height: with a 36-px button and 16-px text, they start
  // 10 px below its top.
  const float link_top = top + (ImGui::GetItemRectSize().y - text_size("Download VLC", kBodySize).y) / 2.0f;
  ImGui::SameLine(0.0f, 16.0f);
  ImGui::SetCursorPosY(link_top);
  if (hyperlink("Download VLC")) intents.push(ask::OpenWebPage{std::string(kVlcDownloadPage)});
  ImGui::SameLine(0.0f, 16.0f);
  ImGui::SetCursorPosY(link_top);
  if (hyperlink("Download mpv")) intents.push(ask::OpenWebPage{std::string(kMpvInstallPage)});
  // Pushed after both links, so in a frame with several presses the links' asks come first.
  if (again) intents.push(ask::LookForPlayers{});
}

void video_player_card(const App& app, Intents& intents) {
  card_title("Video player");
  body_text("Choose where streams play.");
  gap(10.0f);
  // One radio row per entry from player_choice_rows. A choice is pushed once, after the loop, so
  // pressing a row sends a single ChoosePlayer.
  const auto rows = player_choice_rows(app.builtin_player_expected(), app.player_error, app.players);
  std::optional<PlayerChoice> chosen;
  for (const PlayerChoiceRow& row : rows) {
    ImGui::PushID(static_cast<int>(row.value));
    const std::string radio_label(row.label);
    push_font(FontFace::Regular, kBodySize);
    StyleColors colours;
    colours.set(ImGuiCol_Text, palette::TEXT);
    if (radio_button(radio_label.c_str(), app.store.settings.player == row.value)) chosen = row.value;
    // The hint starts where the label does.
    const float hint_indent = radio_label_offset();
    colours.pop();
    pop_font();
    mark_item("player-" + std::string(player_choice_name(row.value)));
    ImGui::Indent(hint_indent);
    hint_text(row.hint);
    // The path row appears only under the Custom row, and only while Custom is the chosen player.
    if (row.value == PlayerChoice::Custom && app.store.settings.player == PlayerChoice::Custom)
      custom_player_row(app, intents);
    ImGui::Unindent(hint_indent);
    gap(4.0f);
    ImGui::PopID();
  }
  if (chosen) intents.push(ask::ChoosePlayer{*chosen});
  gap(6.0f);
  player_detection_row(intents);
}

// Returns whether the box was pressed, not its new state; callers send the inverse of the value
// they passed in.
bool checkbox(const char* text, bool value, std::string_view mark) {
  push_font(FontFace::Regular, kBodySize);
  StyleColors colours;
  colours.set(ImGuiCol_Text, palette::TEXT);
  const bool changed = check_box(text, value);
  colours.pop();
  pop_font();
  mark_item(mark);
  return changed;
}

void playlists_settings_card(const App& app, Intents& intents) {
  card_title("Playlists");
  gap(6.0f);
  const Settings& settings = app.store.settings;
  const bool refresh = settings.auto_refresh;
  if (checkbox("Update playlists automatically when they're more than 12 hours old", refresh, "auto-refresh"))
    intents.push(ask::AutoRefresh{!refresh});
  hint_text("Playlists are saved on this computer, so they open instantly next time.");
  gap(8.0f);
  // The box shows HLS as on when live_ts_only is off; pressing it sends the flipped HLS value.
  const bool hls = !settings.live_ts_only;
  if (checkbox("Play live channels as HLS (smoother; falls back to MPEG-TS automatically)", hls, "live-hls"))
    intents.push(ask::LiveAsHls{!hls});
}

// Three buttons share a line and wrap as room runs out; presses are pushed only after the folder
// hint is drawn.
void your_data_card(Intents& intents) {
  card_title("Your data");
  gap(6.0f);
  const std::string_view open_text = "📁  Open data folder"_ui;
  const std::string_view history_text = "🗑  Clear watch history"_ui;
  const std::string_view cache_text = "🗑  Clear saved playlist data"_ui;
  const bool open = secondary_button(open_text).clicked;
  mark_item("open-data-folder");
  wrap_before(button_width(history_text));
  const bool history = secondary_button(history_text).clicked;
  mark_item("clear-watch-history");
  wrap_before(button_width(cache_text));
  const Interaction cache = secondary_button(cache_text);
  mark_item("clear-playlist-data");
  if (cache.hovered) tooltip("Playlists will download again the next time you open them");
  const std::string folder = data_dir().string();
  hint_text("Stored in " + folder);
  if (open) intents.push(ask::OpenDataFolder{});
  if (history) intents.push(ask::AskClearWatchHistory{});
  if (cache.clicked) intents.push(ask::ClearSavedPlaylistData{});
}

void help_card(Intents& intents) {
  card_title("Help & support");
  body_text("Questions about Kerno or setting up your playlist? Contact us.");
  gap(6.0f);
  help_links(intents);
}

void shortcuts_card() {
  card_title("Keyboard shortcuts");
  gap(6.0f);
  StyleVars vars;
  vars.set(ImGuiStyleVar_CellPadding, ImVec2(14.0f, 4.0f));
  // Two fixed-fit columns, keys then action, with one row per kShortcutRows entry and no outer
  // horizontal padding.
  if (ImGui::BeginTable("shortcuts", 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoPadOuterX)) {
    for (const ShortcutRow& row : kShortcutRows) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      label(row.keys, kMonospaceSize, palette::ACCENT_SOFT, FontFace::Monospace);
      ImGui::TableNextColumn();
      label(row.action, kBodySize, palette::TEXT_SOFT);
    }
    ImGui::EndTable();
  }
}

}  // namespace

void settings_page(const App& app, Intents& intents) {
  // Every card of the column, the pairing card too, is at most 760 wide.
  const float width = std::min(ImGui::GetContentRegionAvail().x, kColumnWidth);
  // Every card below is drawn inside this column and given its width.
  begin_column(width);
  gap(kCardGap);
  pairing_card(app, PairingCardPlace::SettingsPage, intents);
  gap(kCardGap);
  card("video-player", width, [&] { video_player_card(app, intents); });
  gap(kCardGap);
  card("playlists", width, [&] { playlists_settings_card(app, intents); });
  gap(kCardGap);
  card("your-data", width, [&] { your_data_card(intents); });
  gap(kCardGap);
  card("help", width, [&] { help_card(intents); });
  gap(kCardGap);
  // The shortcuts card reads no app state, so its lambda captures nothing.
  card("shortcuts", width, [] { shortcuts_card(); });
  gap(kCardGap);
  label("Kerno player " + std::string(kAppVersion) +
            "  \xC2\xB7  The player for the playlists you already have.",
        12.0f, palette::TEXT_DIM);
  // The press is held and pushed after end_column, once the page is fully drawn.
  const bool check = hyperlink("Check for updates");
  mark_item("check-for-updates");
  // An item, not only a cursor move, so the scroll area reaches below the link.
  ImGui::Dummy(ImVec2(1.0f, 24.0f));
  end_column();
  if (check) intents.push(ask::CheckForUpdates{});
}

}  // namespace kerno

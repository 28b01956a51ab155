/*
 * Shows which player streams open in, or a warning block with a VLC download link and a button to
 * check again. player_status_card picks the case from player_label and draws it in a rounded child
 * whose height fits its content, with one background when a player is available and another when
 * not. The warning mark is placed after the block is laid out, so it can be centred on the block's
 * height.
 */
#include "pages/player_status_card.hpp"

#include <string>

#include <imgui.h>

#include "app/library_views.hpp"
#include "app/screen_texts.hpp"
#include "app/settings_texts.hpp"
#include "pages/page_parts.hpp"
#include "players/external_players.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

using namespace palette;

void no_player_actions(Intents& intents) {
  // The link is centred on the button's height.
  constexpr float kButtonHeight = 36.0f;
  const float top = ImGui::GetCursorPosY();
  // Example: with line height 16 the link drops (36-16)/2 = 10 px; the cursor is then put back at
  // the top for the button.
  ImGui::SetCursorPosY(top + (kButtonHeight - ImGui::GetTextLineHeight()) * 0.5f);
  const bool download = hyperlink("Download VLC");
  mark_item("download-vlc");
  if (download) intents.push(ask::OpenWebPage{std::string(kVlcDownloadPage)});
  ImGui::SameLine(0.0f, 10.0f);
  ImGui::SetCursorPosY(top);
  if (secondary_button("I've installed it, check again").clicked)
    intents.push(ask::LookForPlayers{});
  mark_item("check-players");
}

void no_player_card(Intents& intents) {
  // Zero width fills the row; AutoResizeY fits the height to the contents.
  if (ImGui::BeginChild("no-player", ImVec2(0.0f, 0.0f), ImGuiChildFlags_AutoResizeY)) {
    label("No video player found", ImGui::GetFontSize(), TEXT, bold_family());
    label("Install VLC (free) to watch your channels.", ImGui::GetFontSize(), TEXT_MUTED);
    no_player_actions(intents);
  }
  ImGui::EndChild();
  mark_item("no-player-block");
}

void player_availability(const App& app, bool available, const std::string& name, Intents& intents) {
  if (available) {
    ImGui::AlignTextToFramePadding();
    label("✔"_ui, 16.0f, SUCCESS);
    ImGui::SameLine(0.0f, 10.0f);
    const std::string text = player_ready_text(app.builtin_player_expected(), app.store.settings.player, name);
    label(text, ImGui::GetFontSize(), TEXT);
    return;
  }
  // The mark stands at the middle of the block beside it.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 mark = text_size("⚠"_ui, 16.0f);
  // The block starts one mark width plus 10 px to the right, leaving room for the mark.
  ImGui::SetCursorScreenPos(ImVec2(at.x + mark.x + 10.0f, at.y));
  no_player_card(intents);
  // Example: a block spanning y 200..280 with a 20 px mark puts the mark's top at 230.
  const float middle = (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) * 0.5f;
  ImGui::SetCursorScreenPos(ImVec2(at.x, middle - mark.y * 0.5f));
  label("⚠"_ui, 16.0f, STAR);
  mark_item("no-player-mark");
}

}  // namespace

void player_status_card(const App& app, StatusCardShown shown, Intents& intents) {
  const PlayerLabel player = player_label(app);
  // Submits nothing, so the card takes no space.
  if (player.available && shown == StatusCardShown::WhileNoPlayer) return;
  ImGui::PushID("player-status");
  {
    StyleColors colours;
    colours.set(ImGuiCol_ChildBg, player.available ? rgb(18, 40, 34) : rgb(48, 38, 18));
    StyleVars vars;
    vars.set(ImGuiStyleVar_ChildRounding, 12.0f).set(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 14.0f));
    // AlwaysUseWindowPadding applies the 14 px padding even though the child has no border.
    if (ImGui::BeginChild("card", ImVec2(0.0f, 0.0f),
                          ImGuiChildFlags_AutoResizeY | ImGuiChildFlags_AlwaysUseWindowPadding))
      player_availability(app, player.available, player.name, intents);
    ImGui::EndChild();
  }
  ImGui::PopID();
}

}  // namespace kerno

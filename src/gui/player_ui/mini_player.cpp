// The small player in the bottom-right corner while the library pages show.

#include <algorithm>

#include <imgui_internal.h>

#include "app/app.hpp"
#include "player_ui/player_layout.hpp"
#include "player_ui/player_texts.hpp"
#include "player_ui/player_ui.hpp"
#include "player_ui/player_video.hpp"
#include "player_ui/player_widgets.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "widgets/basics.hpp"
#include "widgets/items.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

Interaction mini_player_button(std::string_view id, ImVec2 min, ImVec2 max, std::string_view icon,
                               std::string_view tooltip) {
  ImGui::SetCursorScreenPos(min);
  const Interaction button = clickable_area(id, ImVec2(max.x - min.x, max.y - min.y));
  text_tooltip(tooltip);
  if (button.visible) {
    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->AddRectFilled(min, max, palette::rgb(0, 0, 0, button.hovered ? 190 : 150), 18.0f);
    paint_text(painter, button.centre(), Anchor::CentreCentre, icon, 17.0f, palette::WHITE);
  }
  return button;
}

void paint_shadow(ImDrawList* painter, ImVec2 min, ImVec2 max) {
  constexpr int kSteps = 8;
  for (int i = kSteps; i >= 1; --i) {
    const float spread = 24.0f * static_cast<float>(i) / kSteps;
    const auto alpha = static_cast<int>(150.0f / kSteps * (1.0f - static_cast<float>(i - 1) / kSteps));
    painter->AddRectFilled(ImVec2(min.x - spread * 0.5f, min.y + 8.0f - spread * 0.5f),
                           ImVec2(max.x + spread * 0.5f, max.y + 8.0f + spread * 0.5f), palette::rgb(0, 0, 0, alpha),
                           12.0f + spread * 0.5f);
  }
}

// Under an open dialog it is dimmed with the page and takes no clicks: a
// click there is a click beside the dialog.
void begin_mini_window(bool under_dialog, float width) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x - kMiniPlayerMargin,
                                 viewport->Pos.y + viewport->Size.y - kMiniPlayerMargin),
                          ImGuiCond_Always, ImVec2(1.0f, 1.0f));
  ImGui::SetNextWindowSize(ImVec2(width, 0.0f));
  // The window paints its own frame, over its shadow: the shadow then lies in
  // front of the page and behind the player.
  ImGui::Begin("##mini-player", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                   ImGuiWindowFlags_NoBackground | (under_dialog ? ImGuiWindowFlags_NoInputs : 0));
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // Above the pages (a click on a page brings its window forward); the
  // dialogs, drawn after it, come forward over it in turn.
  ImGui::BringWindowToDisplayFront(window);
  const ImVec2 frame_min = window->Pos;
  const ImVec2 frame_max(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y);
  ImDrawList* frame = window->DrawList;
  frame->PushClipRectFullScreen();
  paint_shadow(frame, frame_min, frame_max);
  frame->PopClipRect();
  frame->AddRectFilled(frame_min, frame_max, palette::SURFACE, 12.0f);
  frame->AddRect(frame_min, frame_max, palette::BORDER, 12.0f, 0, 1.0f);
  mark_rect("mini-frame", frame_min, frame_max);
}

void mini_picture(const App& app, ImageLoader& images, const NowPlaying& session, ImVec2 min, ImVec2 max) {
  ImDrawList* painter = ImGui::GetWindowDrawList();
  // The top corners are clipped by the window's rounding anyway.
  painter->AddRectFilled(min, max, palette::rgb(0, 0, 0));
  const ImVec2 centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  switch (session.status.state) {
    case PlaybackState::Finished:
      paint_text(painter, centre, Anchor::CentreCentre, "Finished", 15.0f, palette::TEXT);
      break;
    case PlaybackState::Failed:
      poster_image(images, ImVec2(min.x + 40.0f, min.y + 40.0f), ImVec2(max.x - 40.0f, max.y - 40.0f),
                   session.item.logo(), session.item.name(), 8.0f, ImageFit::Contain);
      paint_text(painter, ImVec2(centre.x, max.y - 14.0f), Anchor::CentreCentre, "Couldn't play this stream", 13.0f,
                 palette::STAR);
      break;
    case PlaybackState::Opening:
    case PlaybackState::Playing:
      if (app.player) add_video(painter, app.player->picture(), min, max);
      if (session.status.state == PlaybackState::Playing && app.readings.audio_only && !app.readings.awaiting_picture)
        audio_only_card(painter, images, session.item, min, max, true);
      if (session.status.state == PlaybackState::Opening || app.readings.buffering || app.readings.awaiting_picture)
        paint_spinner(painter, centre, 24.0f, palette::ACCENT_SOFT, 2.5f);
      if (const std::optional<double> tried = reconnecting_seconds(session, app.gui_time)) {
        const std::string text = reconnecting_text(tried);
        paint_text(painter, ImVec2(centre.x, max.y - 14.0f), Anchor::CentreCentre, text, 13.0f, palette::TEXT);
        report_state("mini-status", text);
      }
      break;
  }
}

// The area's click comes last so that a button under the pointer takes the
// click first. (An area that lets later items overlap it takes a click only
// after the pointer rested on it for a frame.) Each button acts on its first
// click; a double click anywhere opens the player, and on ⏸ its second click
// toggles again, so the stream goes on as it was.
void mini_controls(const App& app, bool under_dialog, ImVec2 min, ImVec2 max, Intents& intents) {
  const bool area_hovered = !under_dialog && ImGui::IsMouseHoveringRect(min, max) &&
                            ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  const ImVec2 centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  Interaction pause, stop, open;
  if (area_hovered) {
    ImGui::GetWindowDrawList()->AddRectFilled(min, max, palette::rgb(0, 0, 0, 110));
    const bool paused = app.readings.paused;
    pause = mini_player_button("pause", ImVec2(centre.x - 24.0f, centre.y - 24.0f),
                               ImVec2(centre.x + 24.0f, centre.y + 24.0f), paused ? "▶"_ui : "⏸"_ui,
                               paused ? "Play" : "Pause");
    mark_item("mini-pause");
    stop = mini_player_button("stop", ImVec2(max.x - 42.0f, min.y + 8.0f), ImVec2(max.x - 8.0f, min.y + 42.0f),
                              "✖"_ui, "Stop");
    mark_item("mini-stop");
    open = mini_player_button("open", ImVec2(min.x + 8.0f, min.y + 8.0f), ImVec2(min.x + 42.0f, min.y + 42.0f),
                              "⛶"_ui, "Open the full player");
    mark_item("mini-open");
  }
  ImGui::SetCursorScreenPos(min);
  ImGui::InvisibleButton("##mini-video", ImVec2(max.x - min.x, max.y - min.y));
  const bool released_on_video = !under_dialog && ImGui::IsItemDeactivated() && ImGui::IsItemHovered();
  mark_item("mini-video");
  const bool on_button = pause.clicked || stop.clicked || open.clicked;
  const bool open_full_player = open.clicked || pause.double_clicked || (released_on_video && !on_button);
  // No controls over the small picture: the subtitles sit in their place.
  intents.push(player_intent::LiftSubtitles{});
  if (pause.clicked) intents.push(player_intent::TogglePause{});
  if (stop.clicked) intents.push(player_intent::StopPlayback{});
  if (open_full_player) intents.push(player_intent::OpenFullPlayer{});
}

// A double click on the title strip opens the player, as one on the picture.
void mini_title_row(const NowPlaying& session, bool under_dialog, ImVec2 at, float width, Intents& intents) {
  const ImVec2 strip_min(at.x, at.y - 8.0f);
  ImGui::SetCursorScreenPos(at);
  const float row_top = ImGui::GetCursorPosY();
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 12.0f);
  if (session.item.kind() == ItemKind::Live) {
    live_badge();
    ImGui::SameLine(0.0f, 8.0f);
  }
  ImGui::SetCursorPosY(row_top + 1.0f);
  const TextBlock name =
      text_label(session.item.name(), 14.0f, palette::TEXT, ImGui::GetContentRegionAvail().x - 14.0f, row_limit::kLine);
  const ImVec2 name_at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(std::max(name.extent.x, 1.0f), std::max(name.extent.y, 18.0f)));
  paint_text_block(ImGui::GetWindowDrawList(), name, name_at);
  ImGui::Dummy(ImVec2(1.0f, 10.0f));
  const ImVec2 strip_max(strip_min.x + width, ImGui::GetCursorScreenPos().y);
  ImGui::SetCursorScreenPos(strip_min);
  ImGui::InvisibleButton("##mini-strip", ImVec2(width, strip_max.y - strip_min.y));
  mark_item("mini-strip");
  // Counted when its second press is released, as on the picture, so the
  // release does not land on the player it opened.
  if (!under_dialog && ImGui::IsItemDeactivated() && ImGui::IsItemHovered() &&
      ImGui::GetIO().MouseClickedLastCount[ImGuiMouseButton_Left] == 2)
    intents.push(player_intent::OpenFullPlayer{});
}

}  // namespace

bool mini_player_shown(const App& app) { return app.now_playing && app.screen.kind != Screen::Kind::Player; }

void mini_player(const App& app, ImageLoader& images, float width, Intents& intents) {
  if (!app.now_playing) return;
  const NowPlaying& session = *app.now_playing;
  const bool under_dialog = app.any_dialog_open();
  StyleVars vars;
  vars.set(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f))
      .set(ImGuiStyleVar_WindowRounding, 12.0f)
      .set(ImGuiStyleVar_WindowBorderSize, 0.0f)
      .set(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
  width = std::min(width, kMiniPlayerWidth);
  begin_mini_window(under_dialog, width);
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 max(min.x + width, min.y + mini_video_height(width));
  mini_picture(app, images, session, min, max);
  mini_controls(app, under_dialog, min, max, intents);
  mini_title_row(session, under_dialog, ImVec2(min.x, max.y + 8.0f), width, intents);
  ImGui::End();
  vars.pop();
  report_state("mini-player", "shown");
}

}  // namespace kerno

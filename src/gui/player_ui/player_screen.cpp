/*
 * Draws the player screen for the current session once per frame and changes nothing in the App:
 * every user choice leaves as an intent pushed onto `intents`. player_screen copies the session
 * into a PlayerFrame, then lays things out in order: a full-screen invisible button for the bare
 * picture, the video or audio-only card, the centred message box, the Failed or Finished dialog,
 * and last the top and bottom control strips built on that frame. The controls' visibility decides
 * whether the pointer hides and how far subtitles lift. side_panel_room and notice_offset give
 * other screen parts the room the player's panels and bars take.
 */
#include <algorithm>
#include <string>

#include <imgui_internal.h>

#include "app/app.hpp"
#include "app/presentable.hpp"
#include "player_ui/player_bars.hpp"
#include "player_ui/player_layout.hpp"
#include "player_ui/player_texts.hpp"
#include "player_ui/player_ui.hpp"
#include "player_ui/player_video.hpp"
#include "player_ui/player_widgets.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

// A loaded file whose first picture has not come yet still reads as opening:
// the screen is black meanwhile.
OsdState osd_state(PlaybackState state, bool awaiting_picture, bool reconnecting) {
  // While reconnecting, both a session still opening and one playing but awaiting its first
  // picture show the Reconnecting message instead of Opening.
  const OsdState opening = reconnecting ? OsdState::Reconnecting : OsdState::Opening;
  switch (state) {
    case PlaybackState::Opening: return opening;
    case PlaybackState::Playing: return awaiting_picture ? opening : OsdState::Playing;
    case PlaybackState::Finished: return OsdState::Finished;
    case PlaybackState::Failed: return OsdState::Failed;
  }
  // Only a value outside the listed states gets here; Playing shows a message only while
  // buffering.
  return OsdState::Playing;
}

// A 340 by 64 px box centred on the screen. The text starts after an 18 px margin, the 22 px given
// to the spinner and a 6 px gap, wraps at 260 px and is centred on the box's middle. It is also
// reported as "player-osd".
void player_osd_box(ImVec2 screen_min, ImVec2 screen_max, const std::string& text) {
  const ImVec2 centre((screen_min.x + screen_max.x) * 0.5f, (screen_min.y + screen_max.y) * 0.5f);
  const ImVec2 min(centre.x - 170.0f, centre.y - 32.0f);
  const ImVec2 max(centre.x + 170.0f, centre.y + 32.0f);
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->AddRectFilled(min, max, palette::rgb(0, 0, 0, 170), 14.0f);
  const float middle = centre.y;
  paint_spinner(painter, ImVec2(min.x + 18.0f + 11.0f, middle), 22.0f, palette::ACCENT_SOFT, 2.5f);
  const TextBlock block = text_label(text, 14.5f, palette::WHITE, 260.0f, row_limit::kLine);
  paint_text_block(painter, block, ImVec2(min.x + 18.0f + 22.0f + 6.0f, middle - block.extent.y * 0.5f));
  report_state("player-osd", text);
}

// None means no button was clicked this frame.
enum class DialogChoice { None, Again, OpenExternal, CancelHandOver, Back };

// The child auto-sizes its height to the body, so only its top edge is placed, 110 px above the
// screen's centre. The body runs only when BeginChild says the child is visible, but EndChild is
// called either way, as the toolkit requires.
DialogChoice player_dialog_frame(ImVec2 screen_min, ImVec2 screen_max, const std::function<DialogChoice()>& body) {
  const float width = player_dialog_width(screen_max.x - screen_min.x);
  const ImVec2 centre((screen_min.x + screen_max.x) * 0.5f, (screen_min.y + screen_max.y) * 0.5f);
  ImGui::SetCursorScreenPos(ImVec2(centre.x - width * 0.5f, centre.y - 110.0f));
  StyleColors colours;
  colours.set(ImGuiCol_ChildBg, palette::SURFACE).set(ImGuiCol_Border, palette::BORDER);
  StyleVars vars;
  vars.set(ImGuiStyleVar_ChildRounding, 16.0f)
      .set(ImGuiStyleVar_ChildBorderSize, 1.0f)
      .set(ImGuiStyleVar_WindowPadding, ImVec2(22.0f, 22.0f));
  DialogChoice choice = DialogChoice::None;
  if (ImGui::BeginChild("##player-dialog", ImVec2(width, 0.0f),
                        ImGuiChildFlags_Borders | ImGuiChildFlags_AutoResizeY | ImGuiChildFlags_AlwaysUseWindowPadding,
                        ImGuiWindowFlags_NoScrollbar)) {
    choice = body();
  }
  ImGui::EndChild();
  return choice;
}

void wrapped(std::string_view text, float size, ImU32 colour, FontFace face = FontFace::Regular) {
  label(text, size, colour, face, TextWrap::AtWidth);
}

// The lines kept for the failure's details while a look at the address may
// bring a longer sentence: the buttons stay where they are when it comes.
constexpr int kDetailLinesKept = 3;

// Nothing offers to try an address no player opens again.
DialogChoice playback_refused_dialog_body(bool is_live, const NowPlaying& session) {
  label("⚠"_ui, 30.0f, palette::STAR);
  wrapped(playback_error_title(is_live, false), 19.0f, palette::TEXT, bold_family());
  // The same sentence is shown and reported as "player-details".
  const std::string reason = presentable_text(session.status.message);
  wrapped(reason, kBodySize, palette::TEXT_MUTED);
  report_state("player-details", reason);
  gap(10.0f);
  DialogChoice choice = DialogChoice::None;
  if (secondary_button("Back").clicked) choice = DialogChoice::Back;
  mark_item("player-dialog-back");
  return choice;
}

DialogChoice playback_error_dialog_body(const App& app, bool is_live, const NowPlaying& session) {
  // A refused session gets the short dialog whose only button is Back.
  if (session.status.refused) return playback_refused_dialog_body(is_live, session);
  label("⚠"_ui, 30.0f, palette::STAR);
  const bool lost = session.status.connection_lost;
  wrapped(playback_error_title(is_live, lost), 19.0f, palette::TEXT, bold_family());
  wrapped(playback_error_lead(lost, film_position_reached(session)), kBodySize, palette::TEXT_MUTED);
  // The details start here, so the padding below can measure how far they reach.
  const float details_top = ImGui::GetCursorPosY();
  const bool checking = session.address_look == AddressLook::Running;
  // A pending hand-over check counts only when it belongs to this session's number.
  const bool handing_over = app.hand_over_check && app.hand_over_check->session == session.number;
  const std::string player_word(external_player_word(app.players));
  const std::string details = presentable_text(session.status.message);
  // The heading already says what a lost connection's details would.
  if (handing_over)
    wrapped("Checking the stream before opening it in " + player_word + "\u2026", 12.0f, palette::TEXT_DIM);
  else if (checking || !lost)
    wrapped(checking ? std::string("Checking\u2026") : "Details: " + details, 12.0f, palette::TEXT_DIM);
  // When a lost connection is neither checked nor handed over, nothing is shown, yet the details
  // are still reported.
  report_state("player-details", handing_over ? "handing over" : checking ? "checking" : details);
  // Once an address look has started, the details take at least kDetailLinesKept lines of 12 px
  // text. For example, with a 15 px line and 4 px spacing, kept is 45 and one shown line leaves
  // used at 15, so a 26 px dummy plus its own 4 px of spacing fills the missing 30 px.
  if (session.address_look != AddressLook::None) {
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    const float kept = kDetailLinesKept * text_size("Ag", 12.0f).y;
    const float used = ImGui::GetCursorPosY() - details_top - spacing;
    // The dummy adds one spacing of its own, so padding is added only when the shortfall is larger
    // than that spacing.
    if (kept - used > spacing) ImGui::Dummy(ImVec2(1.0f, kept - used - spacing));
  }
  gap(10.0f);
  DialogChoice choice = DialogChoice::None;
  if (primary_button("🔄  Try again"_ui).clicked) choice = DialogChoice::Again;
  mark_item("player-try-again");
  ImGui::SameLine();
  // During a hand-over the middle button cancels it instead of offering the external player; both
  // variants carry the same test mark.
  if (handing_over) {
    if (secondary_button("Cancel").clicked) choice = DialogChoice::CancelHandOver;
  } else if (secondary_button("Open in " + player_word).clicked) {
    choice = DialogChoice::OpenExternal;
  }
  mark_item("player-open-in");
  ImGui::SameLine();
  if (secondary_button("Back").clicked) choice = DialogChoice::Back;
  mark_item("player-dialog-back");
  return choice;
}

// "Watch again" returns Again, the same choice as "Try again" on the failure dialog.
DialogChoice playback_finished_dialog_body(const Item& item) {
  wrapped("Finished", 19.0f, palette::TEXT, bold_family());
  wrapped(item.name(), kBodySize, palette::TEXT_MUTED);
  gap(10.0f);
  DialogChoice choice = DialogChoice::None;
  if (primary_button("⟲  Watch again"_ui).clicked) choice = DialogChoice::Again;
  mark_item("player-watch-again");
  ImGui::SameLine();
  if (secondary_button("Back").clicked) choice = DialogChoice::Back;
  mark_item("player-dialog-back");
  return choice;
}

// Pushes the wheel's signed vertical amount as it is; a still wheel pushes nothing.
void wheel_volume(Intents& intents) {
  const float wheel = ImGui::GetIO().MouseWheel;
  if (wheel != 0.0f) intents.push(player_intent::StepVolume{wheel});
}

// The window stays while the controls hide, empty, so the pointer resting
// there is over it: the press that brings them back reaches the button under
// it in the same frame. Its empty part is picture (double click, wheel).
// A double click whose first click opened this screen (from the mini player)
// is not one on the picture.
bool double_clicks_count() {
  // The slots live in the toolkit's state storage under IDs taken from the current ID stack, so
  // they persist between frames without any state in the App.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID drawn_slot = ImGui::GetID("##drawn-frame");
  const ImGuiID shown_slot = ImGui::GetID("##shown-since");
  const int frame = ImGui::GetFrameCount();
  // The default of -2 never equals frame - 1, so the first draw, or a draw after any skipped
  // frame, restarts the shown-since time.
  if (storage->GetInt(drawn_slot, -2) != frame - 1) storage->SetFloat(shown_slot, static_cast<float>(ImGui::GetTime()));
  storage->SetInt(drawn_slot, frame);
  // For example, if the screen was shown at 10.0 s with a 0.30 s double-click time, a double click
  // at 10.2 s is ignored and one after 10.3 s counts.
  return ImGui::GetTime() - storage->GetFloat(shown_slot) > ImGui::GetIO().MouseDoubleClickTime;
}

// The child window exists whether or not the controls are shown, so hovering its empty part is
// still treated as picture. Its size is kept at 1 px or more on each side.
template <class Draw>
void control_area(const char* id, ImVec2 min, ImVec2 max, bool shown, bool double_clicks, Intents& intents,
                  Draw draw) {
  ImGui::SetCursorScreenPos(min);
  const ImVec2 size(std::max(max.x - min.x, 1.0f), std::max(max.y - min.y, 1.0f));
  StyleVars vars;
  vars.set(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  if (ImGui::BeginChild(id, size, ImGuiChildFlags_None,
                        ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar |
                            ImGuiWindowFlags_NoScrollWithMouse)) {
    if (shown) draw();
    // A wheel turn or double click counts only over the strip's empty part, never over a hovered
    // button or an active drag.
    if (ImGui::IsWindowHovered() && !ImGui::IsAnyItemHovered() && !ImGui::IsAnyItemActive()) {
      if (double_clicks && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
        intents.push(player_intent::ToggleFullscreen{});
      wheel_volume(intents);
    }
  }
  ImGui::EndChild();
}

}  // namespace

PlayerScreenResult player_screen(const App& app, ImageLoader& images, Intents& intents) {
  PlayerScreenResult result;
  // With no session, nothing is drawn and the result keeps its defaults.
  if (!app.now_playing) return result;
  PlayerFrame frame;
  frame.item = app.now_playing->item;
  frame.is_live = frame.item.kind() == ItemKind::Live;
  frame.subtitle = app.now_playing->subtitle;
  frame.readings = app.readings;
  frame.now = app.gui_time;
  frame.seek_drag = app.seek_drag;
  const PlaybackStatus status = app.now_playing->status;
  // Both end states are set as ended, so the bars offer nothing to pause or seek.
  frame.ended = status.state == PlaybackState::Finished || status.state == PlaybackState::Failed;
  // A film reconnecting reads no time: the bar and the time hold where it stood.
  if (!frame.is_live && app.now_playing->reconnecting && !(frame.readings.duration > 0.0)) {
    // duration_seen is the last duration the session saw; the position comes from
    // film_position_reached.
    frame.readings.duration = app.now_playing->duration_seen;
    frame.readings.position = film_position_reached(*app.now_playing);
  }

  // The screen is the current window's inner rectangle. Its far corner is kept at least 1 px past
  // the near one, because InvisibleButton asserts on a zero size.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 min = window->InnerRect.Min;
  const ImVec2 max(std::max(window->InnerRect.Max.x, min.x + 1.0f), std::max(window->InnerRect.Max.y, min.y + 1.0f));

  // This must run on every frame the screen is drawn, so that the storage's last-drawn frame stays
  // current.
  const bool double_clicks = double_clicks_count();
  ImGui::SetCursorScreenPos(min);
  // Overlap is allowed so the dialog and the control strips submitted later on the same area still
  // get hover and clicks.
  ImGui::SetNextItemAllowOverlap();
  ImGui::InvisibleButton("##player-screen", ImVec2(max.x - min.x, max.y - min.y));
  const bool screen_hovered = ImGui::IsItemHovered();
  const bool screen_double_clicked =
      double_clicks && screen_hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  if (screen_hovered) wheel_volume(intents);
  mark_item("player-screen");

  // Finished and Failed sessions draw no video under their dialog, and nothing is drawn without a
  // player.
  const bool has_picture = status.state == PlaybackState::Opening || status.state == PlaybackState::Playing;
  if (has_picture && app.player) add_video(ImGui::GetWindowDrawList(), app.player->picture(), min, max);
  // A stream without a picture shows whose sound it is rather than black.
  if (status.state == PlaybackState::Playing && frame.readings.audio_only && !frame.readings.awaiting_picture)
    audio_only_card(ImGui::GetWindowDrawList(), images, frame.item, min, max, false);

  if (screen_double_clicked) intents.push(player_intent::ToggleFullscreen{});

  // Hidden controls also hide the pointer. The visibility is reported so tests can read it.
  result.controls_shown = controls_visible({.now = frame.now,
                                            .last_activity = app.last_activity,
                                            .paused = frame.readings.paused,
                                            .playing = status.state == PlaybackState::Playing,
                                            .seeking = app.seek_drag.has_value(),
                                            .panel_open = app.overlay.has_value()});
  if (!result.controls_shown) ImGui::SetMouseCursor(ImGuiMouseCursor_None);
  report_state("player-controls", result.controls_shown ? "shown" : "hidden");
  // The subtitles clear the bar while it shows, and an open side panel.
  intents.push(player_intent::LiftSubtitles{result.controls_shown ? kSubtitleLift : 0.0, max.y - min.y,
                                            side_panel_room(app), max.x - min.x});

  // osd_message returns nothing for Finished, for Failed, and for Playing while not buffering, so
  // no box is drawn then.
  if (auto message = osd_message(osd_state(status.state, frame.readings.awaiting_picture, app.now_playing->reconnecting),
                                 frame.readings.buffering, frame.readings.cache_percent, frame.item.name(),
                                 reconnecting_seconds(*app.now_playing, frame.now)))
    player_osd_box(min, max, *message);
  // Only a Failed or Finished session shows a dialog. Again reopens the item in the built-in
  // player, and Back stops playback.
  DialogChoice choice = DialogChoice::None;
  if (status.state == PlaybackState::Failed) {
    choice = player_dialog_frame(
        min, max, [&] { return playback_error_dialog_body(app, frame.is_live, *app.now_playing); });
    report_state("player-dialog", status.refused ? "refused" : "failed");
  } else if (status.state == PlaybackState::Finished) {
    choice = player_dialog_frame(min, max, [&] { return playback_finished_dialog_body(frame.item); });
    report_state("player-dialog", "finished");
  }
  switch (choice) {
    case DialogChoice::Again: intents.push(player_intent::ReopenInBuiltinPlayer{}); break;
    case DialogChoice::OpenExternal: intents.push(player_intent::OpenExternal{}); break;
    case DialogChoice::CancelHandOver: intents.push(player_intent::CancelHandOver{}); break;
    case DialogChoice::Back: intents.push(player_intent::StopPlayback{}); break;
    case DialogChoice::None: break;
  }

  const bool shown = result.controls_shown;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  // Both strips are clamped to the screen, so a window shorter than the strips does not invert
  // them.
  const float top_bottom = std::min(min.y + kTopArea, max.y);
  if (shown)
    gradient_rect(painter, min, ImVec2(max.x, top_bottom), palette::rgb(0, 0, 0, 200), palette::rgb(0, 0, 0, 0));
  // The top strip is inset 20 px at the sides and 16 px from the top and from the gradient's
  // bottom.
  control_area("##player-top", ImVec2(min.x + 20.0f, min.y + 16.0f), ImVec2(max.x - 20.0f, top_bottom - 16.0f),
               shown, double_clicks, intents, [&] { player_top_bar(app, frame, intents); });
  const float bottom_top = std::max(max.y - kBottomArea, min.y);
  if (shown) gradient_rect(painter, ImVec2(min.x, bottom_top), max, palette::rgb(0, 0, 0, 0), palette::rgb(0, 0, 0, 220));
  // The bottom strip runs from 104 px to 14 px above the bottom edge, inside the 150 px gradient.
  control_area("##player-bottom", ImVec2(min.x + 24.0f, max.y - 104.0f), ImVec2(max.x - 24.0f, max.y - 14.0f),
               shown, double_clicks, intents, [&] {
                 // An ended session shows no time (the transport row's goes too) and has nothing to seek.
                 if (!frame.is_live && frame.readings.duration > 0.0 && !frame.ended)
                   seek_bar(frame, intents);
                 else
                   ImGui::Dummy(ImVec2(1.0f, 22.0f));
                 player_transport_bar(app, frame, intents);
               });
  return result;
}

// This is the width an open side panel takes from the window's right edge, and 0 when no panel
// applies. Worked through: 24 + 330 + 2 × 16 = 386, which beats kChannelListLeft's 380, plus 16
// gives 402.
float side_panel_room(const App& app) {
  if (!app.now_playing || !app.overlay) return 0.0f;
  // The channel list shows over live channels of a catalogue only.
  if (*app.overlay == OverlayPanel::Channels && (app.now_playing->item.kind() != ItemKind::Live || !app.catalog))
    return 0.0f;
  const float panel_left = kSidePanelRight + kSidePanelWidth + 2.0f * kSidePanelPadding;
  return std::max(panel_left, kChannelListLeft) + 16.0f;
}

// Outside the player, notices rise above the mini player. With a 340 px width that is 191.25 + 42
// + 20 = 253.25 px from the bottom.
NoticeOffset notice_offset(const App& app, float mini_width) {
  NoticeOffset offset;
  if (!app.now_playing) return offset;
  if (app.screen.kind != Screen::Kind::Player) {
    offset.bottom += mini_player_height(mini_width) + kMiniPlayerMargin;
    return offset;
  }
  // The subtitles use the bottom of the picture, lifted over the bar while
  // it shows: notices keep to the top, under the bar there and under the
  // stream information box beside it, so neither ever covers a line said.
  offset.top = kTopArea;
  // The info box's bottom is taken relative to the main viewport plus 8 px, and it replaces
  // kTopArea only when it is lower. It counts only if the box was submitted this frame.
  if (const ImGuiWindow* info = ImGui::FindWindowByName("##stream-info"); info && info->Active)
    offset.top = std::max(*offset.top, info->Pos.y + info->Size.y + 8.0f - ImGui::GetMainViewport()->Pos.y);
  if (const float room = side_panel_room(app); room > 0.0f) offset.right = room;
  return offset;
}

}  // namespace kerno

/*
 * Draws the full player's top bar and transport bar: back and close buttons around the title and
 * now-playing line, the seek bar, the play, step and seek buttons, the time text, and a
 * right-aligned group of mute, volume, panel toggles and full screen. Each piece lays itself out
 * in ImGui's cursor flow and reports clicks by pushing player intents. Only seek_bar also writes
 * to the frame: it keeps the drag fraction in frame.seek_drag, which the bar and the time text
 * then show instead of the playing position. Widgets in a row are vertically centred with
 * centre_in_row against a shared row top and height, which player_transport_bar passes on to
 * player_control_buttons.
 */
#include "player_ui/player_bars.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <imgui_internal.h>

#include "app/app.hpp"
#include "app/item_actions.hpp"
#include "player_ui/player_texts.hpp"
#include "player_ui/player_widgets.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "widgets/painting.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

// Translucent fill that shows the volume level under the slider's grab.
constexpr ImU32 kVolumeLevel = palette::rgb(85, 70, 255, 150);

// `top` in window coordinates.
void centre_in_row(float top, float row_height, float height) {
  // An item shorter than the row is moved down to its middle: a 14-high item in a 20-high row
  // starts at top + 3. A taller item starts at the row's top, never above it.
  ImGui::SetCursorPosY(top + std::max(0.0f, (row_height - height) * 0.5f));
}

void now_playing_line(const App& app, const PlayerFrame& frame) {
  const float top = ImGui::GetCursorPosY();
  constexpr float kLine = 20.0f;
  bool first = true;
  // Every piece after the first goes on the same line with 8 spacing and is centred in the 20-high
  // line, so the badge, texts and dots share one centre line.
  auto next = [&](float height) {
    if (!first) ImGui::SameLine(0.0f, 8.0f);
    first = false;
    centre_in_row(top, kLine, height);
  };
  auto text = [&](const std::string& value, float size, ImU32 colour) {
    // An empty text is skipped entirely and adds no gap.
    if (value.empty()) return;
    next(size + 2.0f);
    label(value, size, colour);
  };
  if (frame.is_live) {
    next(20.0f);
    live_badge();
    // Channel number 0 is not shown.
    if (frame.item.number() != 0) text("Channel " + std::to_string(frame.item.number()), kBodySize, palette::TEXT_SOFT);
    if (auto title = now_playing_title(app, frame.item.stream_id())) {
      // The dot is a part of its own: a right-to-left title laid out with it
      // would carry it to the title's far side.
      text("\u00B7", kBodySize, palette::TEXT_SOFT);
      text(*title, kBodySize, palette::TEXT_SOFT);
      report_state("player-guide", *title);
    }
  } else {
    // Non-live items show their subtitle, falling back to the item's group when it is empty.
    text(frame.subtitle.empty() ? std::string(frame.item.group()) : frame.subtitle, kBodySize, palette::TEXT_SOFT);
  }
  if (frame.readings.video_size) {
    // The separator is drawn only when something is already on the line; a size such as 1920×1080
    // follows it.
    if (!first) text("\u00B7", 12.0f, palette::TEXT_MUTED);
    text(std::to_string(frame.readings.video_size->first) + "\u00D7" + std::to_string(frame.readings.video_size->second),
         12.0f, palette::TEXT_MUTED);
  }
}

void player_title_bar(const App& app, const PlayerFrame& frame) {
  const float width = ImGui::GetContentRegionAvail().x - 80.0f;
  const TextBlock title = text_label(frame.item.name(), 20.0f, palette::WHITE, width, row_limit::kLine);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(std::max(title.extent.x, 1.0f), title.extent.y));
  paint_text_block(ImGui::GetWindowDrawList(), title, at);
  now_playing_line(app, frame);
}

void player_control_buttons(const App& app, const PlayerFrame& frame, float row_top, float row_height,
                            Intents& intents) {
  const PlayerReadings& readings = frame.readings;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const std::string_view mute = mute_icon(readings.muted, readings.volume);
  constexpr std::string_view kFull = "⛶"_ui;
  constexpr std::string_view kSettings = "⚙"_ui;
  constexpr std::string_view kAudio = "🎧"_ui;
  constexpr std::string_view kChannels = "📺"_ui;
  // Left to right: mute, volume, (channels), subtitles, audio, playback settings, full screen.
  float total = player_icon_button_width(mute, kPlayerIconSmall) + 110.0f + 10.0f +
                player_toggle_button_width("CC") + player_toggle_button_width(kAudio) +
                player_toggle_button_width(kSettings) + player_icon_button_width(kFull, kPlayerIconMedium) +
                spacing * 6.0f;
  if (frame.is_live) total += player_toggle_button_width(kChannels) + spacing;
  const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
  // When the row is too narrow, the group starts at the cursor instead of overlapping what lies to
  // its left.
  const float start = std::max(right - total, ImGui::GetCursorPosX());
  ImGui::SetCursorPosX(start);

  centre_in_row(row_top, row_height, kPlayerIconSmall + 18.0f);
  if (player_icon_button("mute", mute, readings.muted ? "Unmute  (M)" : "Mute  (M)", kPlayerIconSmall).clicked)
    intents.push(player_intent::ToggleMute{});
  mark_item("player-mute");

  ImGui::SameLine();
  centre_in_row(row_top, row_height, ImGui::GetFrameHeight());
  // Clamped so that an out-of-range reading still gives a valid slider position and level.
  double volume = std::clamp(readings.volume, Settings::kMinVolume, Settings::kMaxVolume);
  const double low = Settings::kMinVolume, high = Settings::kMaxVolume;
  ImGui::SetNextItemWidth(110.0f);
  // ImGui's slider shows no level: its frame is painted here with the level
  // filled, under the grab, which the slider draws on the upper channel.
  ImDrawList* painter = ImGui::GetWindowDrawList();
  // The slider's rectangle is known only after it is submitted. So the slider goes on channel 1
  // first, then the frame and level go on channel 0, which ChannelsMerge places beneath it.
  painter->ChannelsSplit(2);
  painter->ChannelsSetCurrent(1);
  bool changed = false;
  {
    StyleColors clear_frame;
    // Transparent frame colours, restored when the scope ends, so the frame painted on the lower
    // channel shows through.
    clear_frame.set(ImGuiCol_FrameBg, 0).set(ImGuiCol_FrameBgHovered, 0).set(ImGuiCol_FrameBgActive, 0);
    changed = ImGui::SliderScalar("##volume", ImGuiDataType_Double, &volume, &low, &high, "");
  }
  painter->ChannelsSetCurrent(0);
  {
    const ImVec2 frame_min = ImGui::GetItemRectMin(), frame_max = ImGui::GetItemRectMax();
    const float rounding = ImGui::GetStyle().FrameRounding;
    painter->AddRectFilled(frame_min, frame_max, ImGui::GetColorU32(ImGuiCol_FrameBg), rounding);
    // The level is the volume's fraction of the range, so a volume a quarter of the way from the
    // minimum fills a quarter of the slider. At the minimum the level is 0 and no fill is drawn.
    const auto level = static_cast<float>((volume - low) / (high - low));
    if (level > 0.0f)
      painter->AddRectFilled(frame_min, ImVec2(frame_min.x + (frame_max.x - frame_min.x) * level, frame_max.y),
                             kVolumeLevel, rounding);
  }
  painter->ChannelsMerge();
  text_tooltip(volume_tooltip(volume));
  mark_item("player-volume");
  // The wheel over the slider steps the volume as the keys do.
  if (ImGui::IsItemHovered() && ImGui::GetIO().MouseWheel != 0.0f)
    intents.push(player_intent::StepVolume{ImGui::GetIO().MouseWheel});
  // The volume follows the drag and is written once, when the drag ends.
  if (changed) intents.push(player_intent::SetVolume{volume, SaveTiming::Later});
  if (ImGui::IsItemDeactivatedAfterEdit()) intents.push(player_intent::SaveLibrary{});
  ImGui::SameLine(0.0f, spacing + 10.0f);

  // Each toggle opens its panel. When its panel is already the open one, it sends no panel, which
  // closes it.
  auto toggle = [&](OverlayPanel panel, std::string_view icon, std::string_view hover, const char* mark) {
    centre_in_row(row_top, row_height, 38.0f);
    const bool open = app.overlay == panel;
    if (player_toggle_button(open, icon, hover))
      intents.push(player_intent::ShowPanel{open ? std::nullopt : std::optional<OverlayPanel>(panel)});
    mark_item(mark);
    ImGui::SameLine();
  };
  if (frame.is_live) toggle(OverlayPanel::Channels, kChannels, "Channel list  (L)", "player-channels");
  toggle(OverlayPanel::Subtitles, "CC", "Subtitles  (C to switch)", "player-subtitles");
  toggle(OverlayPanel::Audio, kAudio, "Audio language  (A to switch)", "player-audio");
  toggle(OverlayPanel::PlaybackSettings, kSettings, "Playback settings: speed, picture, sleep timer, more",
         "player-settings");

  centre_in_row(row_top, row_height, kPlayerIconMedium + 18.0f);
  if (player_icon_button("fullscreen", kFull, app.fullscreen ? "Exit full screen  (F or Esc)" : "Full screen  (F)",
                         kPlayerIconMedium)
          .clicked)
    intents.push(player_intent::ToggleFullscreen{});
  mark_item("player-fullscreen");
}

}  // namespace

void player_top_bar(const App& app, const PlayerFrame& frame, Intents& intents) {
  const float top = ImGui::GetCursorPosY();
  if (player_icon_button("back", "‹"_ui, "Back to browsing. Keeps playing in a small window  (Esc)",
                         kPlayerIconLarge)
          .clicked)
    intents.push(player_intent::LeavePlayerView{});
  mark_item("player-back");
  ImGui::SameLine(0.0f, 6.0f);
  const float close_width = player_icon_button_width("✖"_ui, kPlayerIconSmall);
  const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
  ImGui::SetCursorPosY(top);
  ImGui::BeginGroup();
  // The title group's width stops 8 short of the close button, so a long title is cut before it;
  // the minimum of 1 keeps the item width positive.
  ImGui::PushItemWidth(std::max(right - close_width - ImGui::GetCursorPosX() - 8.0f, 1.0f));
  player_title_bar(app, frame);
  ImGui::PopItemWidth();
  ImGui::EndGroup();
  ImGui::SameLine();
  // The close button goes to the right edge at the bar's top, unless the title group already
  // reaches past that point, in which case it follows the title.
  ImGui::SetCursorPos(ImVec2(std::max(right - close_width, ImGui::GetCursorPosX()), top));
  if (player_icon_button("close", "✖"_ui, "Stop and close the player", kPlayerIconSmall).clicked)
    intents.push(player_intent::StopPlayback{});
  mark_item("player-close");
}

void seek_bar(PlayerFrame& frame, Intents& intents) {
  const double duration = frame.readings.duration;
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::InvisibleButton("##seek", ImVec2(width, 22.0f));
  mark_item("player-seek");
  const bool hovered = ImGui::IsItemHovered();
  const bool active = ImGui::IsItemActive();
  const bool released = ImGui::IsItemDeactivated();
  const ImGuiIO& io = ImGui::GetIO();
  // The pointer's place along the bar as a 0–1 fraction. It is taken only while the bar is
  // hovered, held or just released, and the mouse position is valid: a pointer at x = 150 on a bar
  // starting at 100 and 400 wide gives 0.125.
  std::optional<float> f;
  if ((active || hovered || released) && ImGui::IsMousePosValid(&io.MousePos))
    f = std::clamp((io.MousePos.x - at.x) / width, 0.0f, 1.0f);

  // While dragging, the fraction is stored in frame and sent on, so the bar and the time text show
  // the drag target instead of the playing position.
  if (active && !released) {
    frame.seek_drag = f;
    intents.push(player_intent::SeekDragMoved{f});
  }
  if (released) {
    // If the mouse position is invalid at release, the last drag fraction is used. With neither,
    // SeekDragEnded gets no target.
    if (!f) f = frame.seek_drag;
    std::optional<double> target;
    // The target is the fraction times the duration: 0.125 of a 3600-second film seeks to 450.
    if (f) target = static_cast<double>(*f) * duration;
    // Cleared before the painting below, so the bar already shows the player's own position on
    // this frame.
    frame.seek_drag.reset();
    intents.push(player_intent::SeekDragEnded{target});
  }

  const bool lively = hovered || active;
  const float thickness = lively ? 6.0f : 4.0f;
  const float middle = at.y + 11.0f;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const ImVec2 track_min(at.x, middle - thickness * 0.5f);
  const ImVec2 track_max(at.x + width, middle + thickness * 0.5f);
  painter->AddRectFilled(track_min, track_max, palette::rgb(255, 255, 255, 60), 3.0f);
  // A zero duration shows an empty bar; isfinite then turns a NaN or infinite ratio into 0.
  double shown = frame.seek_drag ? static_cast<double>(*frame.seek_drag)
                               : (duration > 0.0 ? frame.readings.position / duration : 0.0);
  shown = std::isfinite(shown) ? std::clamp(shown, 0.0, 1.0) : 0.0;
  // At least the bar's thickness is filled, so the start of the bar shows as a rounded stub even
  // at 0.
  const float played = std::max(width * static_cast<float>(shown), thickness);
  paint_gradient_bar(painter, track_min, ImVec2(track_min.x + played, track_max.y), 3.0f, palette::ACCENT,
                     palette::ACCENT_BLUE);
  // The knob and the time box show only while the pointer is on the bar or dragging it.
  if (!lively) return;
  painter->AddCircleFilled(ImVec2(at.x + width * static_cast<float>(shown), middle), 7.0f, palette::WHITE);
  ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  // Without a valid pointer position there is no time to show above the bar.
  if (!f) return;
  const float x = at.x + width * *f;
  // A 64 × 22 box centred 16 above the bar's top, following the pointer.
  const ImVec2 box_min(x - 32.0f, at.y - 16.0f - 11.0f);
  const ImVec2 box_max(x + 32.0f, at.y - 16.0f + 11.0f);
  // Above the bar's own area, on the player screen's layer: side panels and
  // notices drawn over the screen cover it.
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  painter->PushClipRect(viewport->Pos, ImVec2(viewport->Pos.x + viewport->Size.x, viewport->Pos.y + viewport->Size.y));
  painter->AddRectFilled(box_min, box_max, palette::rgb(0, 0, 0, 200), 6.0f);
  paint_text(painter, ImVec2(x, at.y - 16.0f), Anchor::CentreCentre,
             format_playback_time(static_cast<double>(*f) * duration), 12.5f, palette::WHITE);
  painter->PopClipRect();
}

void player_transport_bar(const App& app, const PlayerFrame& frame, Intents& intents) {
  StyleVars vars;
  // Narrower 4-pixel spacing between transport buttons, restored when vars goes out of scope.
  vars.set(ImGuiStyleVar_ItemSpacing, ImVec2(4.0f, ImGui::GetStyle().ItemSpacing.y));
  const float top = ImGui::GetCursorPosY();
  // The row is as tall as the large play button with its 18 padding; the smaller buttons are
  // centred in it.
  constexpr float kRow = kPlayerIconLarge + 18.0f;
  const PlayerReadings& readings = frame.readings;

  centre_in_row(top, kRow, kPlayerIconMedium + 18.0f);
  // A session that finished or failed has nothing to pause or seek: the
  // button shows ▶ and, as the seek buttons, rests; channels still step.
  const bool playing = !frame.ended;
  if (frame.is_live) {
    if (player_icon_button("previous", "⏮"_ui, "Previous channel  (Page Up)", kPlayerIconMedium).clicked)
      intents.push(player_intent::StepChannel{-1});
    mark_item("player-previous");
  } else {
    if (player_icon_button("back10", "⏪"_ui, "Back 10 seconds  (Left)", kPlayerIconMedium, playing).clicked)
      intents.push(player_intent::SeekBy{-10.0});
    mark_item("player-back10");
  }
  ImGui::SameLine();
  centre_in_row(top, kRow, kRow);
  // An ended session shows ▶ even when it is not paused.
  const bool show_play = readings.paused || frame.ended;
  if (player_icon_button("pause", show_play ? "▶"_ui : "⏸"_ui, show_play ? "Play  (Space)" : "Pause  (Space)",
                         kPlayerIconLarge, playing)
          .clicked)
    intents.push(player_intent::TogglePause{});
  mark_item("player-pause");
  // Reports "resting" when the session has ended; otherwise it reports which icon the button
  // shows.
  report_state("player-pause-button", !playing ? "resting" : show_play ? "play" : "pause");
  ImGui::SameLine();
  centre_in_row(top, kRow, kPlayerIconMedium + 18.0f);
  if (frame.is_live) {
    if (player_icon_button("next", "⏭"_ui, "Next channel  (Page Down)", kPlayerIconMedium).clicked)
      intents.push(player_intent::StepChannel{1});
    mark_item("player-next");
  } else {
    if (player_icon_button("forward10", "⏩"_ui, "Forward 10 seconds  (Right)", kPlayerIconMedium, playing).clicked)
      intents.push(player_intent::SeekBy{10.0});
    mark_item("player-forward10");
  }

  // No time counts once the session has ended; a live channel counts the
  // time watched on our clock, not its own jumps.
  const double shown =
      !frame.is_live ? readings.position : app.now_playing ? watched_seconds(*app.now_playing, frame.now) : 0.0;
  const std::string time =
      frame.ended ? std::string() : transport_time_text(frame.is_live, shown, readings.duration, frame.seek_drag);
  if (!time.empty()) {
    // The 4 matches the bar's item spacing, with 10 more before the time.
    ImGui::SameLine(0.0f, 4.0f + 10.0f);
    const float size = frame.is_live ? 13.0f : 14.0f;
    centre_in_row(top, kRow, size + 2.0f);
    label(time, size, frame.is_live ? palette::TEXT_MUTED : palette::TEXT_SOFT);
  }
  ImGui::SameLine();
  // The row's top and height are passed on, so the right-hand controls centre on the same line as
  // the transport buttons.
  player_control_buttons(app, frame, top, kRow, intents);
}

}  // namespace kerno

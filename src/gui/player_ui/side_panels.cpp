// The Subtitles, Audio and Playback panels over the video.

#include <algorithm>
#include <string>

#include <imgui_internal.h>

#include "app/app.hpp"
#include "player_ui/overlays.hpp"
#include "player_ui/player_layout.hpp"
#include "player_ui/player_texts.hpp"
#include "player_ui/player_ui.hpp"
#include "player_ui/player_widgets.hpp"
#include "players/tracks.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

constexpr float kPanelWidth = kSidePanelWidth;
// Offered left to right as choice buttons; live items get none.
constexpr double kSpeeds[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
// Follows an "Off" button in the sleep row.
constexpr uint32_t kSleepMinutes[] = {15, 30, 60, 90};

void heading(std::string_view text) { label(text, 13.0f, palette::TEXT_SOFT); }
void note(std::string_view text) { label(text, 13.0f, palette::TEXT_MUTED, FontFace::Regular, TextWrap::AtWidth); }
void hint(std::string_view text) { label(text, 12.0f, palette::TEXT_DIM, FontFace::Regular, TextWrap::AtWidth); }

void separator() {
  gap(6.0f - ImGui::GetStyle().ItemSpacing.y * 0.5f);
  ImGui::Separator();
}

// Lays out `count` items, keeping each on the previous item's line when it fits before the right
// edge measured at the start. `width_of` must give the width the item will draw, because the fit
// test runs before the item exists. For example, with the right edge at 300, the last item ending
// at 250, 8 points of spacing and a next item 50 wide, 308 > 300, so a new line starts.
template <class Each>
void wrapping_row(size_t count, const std::function<float(size_t)>& width_of, Each each) {
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) {
      const float last = ImGui::GetItemRectMax().x;
      const float spacing = ImGui::GetStyle().ItemSpacing.x;
      if (last + spacing + width_of(i) <= right) ImGui::SameLine();
    }
    each(i);
  }
}

// Must equal choice_button's width: label plus 24.
float choice_width(std::string_view text) { return text_size(text, 13.0f).x + 24.0f; }

void audio_body(const App& app, Intents& intents) {
  // The click is only recorded during the loop and pushed once afterwards, so at most one track
  // intent leaves per frame.
  const std::vector<Track> tracks = audio_tracks(app.tracks);
  if (tracks.empty()) note("No audio track information yet.");
  std::optional<Track> chosen;
  for (size_t i = 0; i < tracks.size(); ++i) {
    // Every row uses the ID "track", so the index pushed here keeps the rows apart.
    ImGui::PushID(static_cast<int>(i));
    if (check_row("track", tracks[i].label(i), tracks[i].selected)) chosen = tracks[i];
    mark_item("audio-track-" + std::to_string(i));
    ImGui::PopID();
  }
  // For tests: the selected track's label with its index, or "none".
  const auto selected = std::find_if(tracks.begin(), tracks.end(), [](const Track& t) { return t.selected; });
  report_state("audio-track",
               selected == tracks.end() ? "none" : selected->label(static_cast<size_t>(selected - tracks.begin())));
  if (chosen) intents.push(player_intent::SetAudioTrack{*chosen});
  separator();
  delay_adjust_row("Sync", "audio-delay", app.readings.audio_delay, "Play sound earlier", "Play sound later",
                   intents);
  gap(4.0f);
  hint("If voices and lips don't match, adjust the sync.");
}

void subtitles_body(const App& app, Intents& intents) {
  const std::vector<Track> tracks = subtitle_tracks(app.tracks);
  const bool none_selected = std::none_of(tracks.begin(), tracks.end(), [](const Track& t) { return t.selected; });
  // The outer optional is empty when nothing was clicked; an empty inner optional means Off was
  // chosen.
  std::optional<std::optional<Track>> chosen;
  // Off is ticked exactly when no track is selected.
  if (check_row("off", "Off", none_selected)) chosen = std::optional<Track>();
  mark_item("subtitle-off");
  for (size_t i = 0; i < tracks.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (check_row("track", tracks[i].label(i), tracks[i].selected)) chosen = std::optional<Track>(tracks[i]);
    mark_item("subtitle-track-" + std::to_string(i));
    ImGui::PopID();
  }
  if (tracks.empty()) note("This stream has no built-in subtitles.");
  if (chosen) intents.push(player_intent::SetSubtitleTrack{*chosen});
  gap(4.0f);
  if (secondary_button("📂  Load a subtitle file…"_ui).clicked)
    intents.push(player_intent::LoadSubtitleFile{});
  text_tooltip(".srt, .ass, .vtt");
  separator();
  heading("Size");
  // Clamped to the slider's range, so a saved value outside 0.5–2.5 is still shown within it.
  double scale = std::clamp(app.store.settings.sub_scale, 0.5, 2.5);
  const double low = 0.5, high = 2.5;
  const std::string shown = percent_text(scale);
  ImGui::SetNextItemWidth(220.0f);
  // The shown value is a program text; "%%" keeps its percent sign literal.
  std::string format;
  // Each '%' is doubled as it is copied.
  for (const char c : shown) {
    format += c;
    if (c == '%') format += '%';
  }
  const bool changed = ImGui::SliderScalar("##size", ImGuiDataType_Double, &scale, &low, &high, format.c_str());
  mark_item("subtitle-size");
  // The size follows the pointer during a drag and is written once at its end.
  if (changed)
    intents.push(
        player_intent::SetSubtitleScale{scale, ImGui::IsItemActive() ? SaveTiming::Later : SaveTiming::Now});
  // Fires on the frame a drag or typed edit ends.
  if (ImGui::IsItemDeactivatedAfterEdit()) intents.push(player_intent::SaveLibrary{});
  gap(4.0f);
  delay_adjust_row("Timing", "sub-delay", app.readings.subtitle_delay, "Show subtitles earlier",
                   "Show subtitles later", intents);
  gap(4.0f);
  hint("Your choice of language is remembered for other videos.");
}

void playback_body(const App& app, Intents& intents) {
  // Speed is left out for live items. now_playing is set here because show_player_overlays returns
  // without a session.
  if (app.now_playing->item.kind() != ItemKind::Live) {
    heading("Speed");
    const double current = app.readings.speed;
    std::optional<double> chosen;
    wrapping_row(
        std::size(kSpeeds), [](size_t i) { return choice_width(speed_label(kSpeeds[i])); },
        [&](size_t i) {
          // speed_matches is used in place of == to compare the double values.
          if (choice_button(speed_label(kSpeeds[i]), speed_matches(current, kSpeeds[i]))) chosen = kSpeeds[i];
        });
    if (chosen) intents.push(player_intent::SetSpeed{*chosen});
    gap(6.0f);
  }
  heading("Picture");
  std::optional<AspectMode> aspect;
  wrapping_row(
      std::size(kAspectModes), [](size_t i) { return choice_width(aspect_properties(kAspectModes[i]).button); },
      [&](size_t i) {
        if (choice_button(aspect_properties(kAspectModes[i]).button, app.aspect == kAspectModes[i]))
          aspect = kAspectModes[i];
      });
  if (aspect) intents.push(player_intent::SetAspect{*aspect});

  const std::vector<Track> videos = video_tracks(app.tracks);
  // Quality appears only with more than one video track; the choice is sent by track id.
  if (videos.size() > 1) {
    gap(6.0f);
    heading("Quality");
    std::optional<int64_t> chosen;
    for (size_t i = 0; i < videos.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      if (check_row("quality", videos[i].label(i), videos[i].selected)) chosen = videos[i].id;
      ImGui::PopID();
    }
    if (chosen) intents.push(player_intent::SetVideoTrack{*chosen});
  }

  gap(6.0f);
  heading("Sleep timer");
  // As with subtitles: outer empty means no click, inner empty means Off.
  std::optional<std::optional<uint32_t>> sleep;
  wrapping_row(
      1 + std::size(kSleepMinutes),
      [](size_t i) { return choice_width(i == 0 ? std::string("Off") : std::to_string(kSleepMinutes[i - 1]) + " min"); },
      [&](size_t i) {
        if (i == 0) {
          if (choice_button("Off", !app.sleep_deadline)) sleep = std::optional<uint32_t>();
          mark_item("sleep-off");
        } else {
          const uint32_t minutes = kSleepMinutes[i - 1];
          // A minutes button is ticked only while a deadline is set and its minutes match.
          const bool chosen = app.sleep_deadline && app.sleep_minutes == minutes;
          if (choice_button(std::to_string(minutes) + " min", chosen)) sleep = std::optional<uint32_t>(minutes);
          mark_item("sleep-" + std::to_string(minutes));
        }
      });
  if (sleep) intents.push(player_intent::SetSleepTimer{*sleep});
  // The countdown's line is kept while no timer runs, so that arming one
  // moves nothing in the panel (which grows upwards from the bottom).
  constexpr std::string_view kSleeping = "💤  Pausing in "_ui;
  if (app.sleep_deadline)
    label(std::string(kSleeping) + sleep_countdown(*app.sleep_deadline, app.gui_time), 12.5f, palette::ACCENT_SOFT);
  else
    ImGui::Dummy(ImVec2(1.0f, text_size(kSleeping, 12.5f).y));

  separator();
  // Copies are made because App is const here: check_box edits the copy, and the intent carries
  // the new value.
  bool stats = app.show_stats;
  if (check_box("Show stream info  (I)", stats)) intents.push(player_intent::ShowStreamInfo{stats});
  mark_item("show-stream-info");
  bool on_top = app.always_on_top;
  if (check_box("Keep window on top", on_top)) intents.push(player_intent::KeepWindowOnTop{on_top});
  mark_item("keep-on-top");

  gap(4.0f);
  if (secondary_button("📷  Screenshot  (S)"_ui).clicked)
    intents.push(player_intent::TakeScreenshot{});
  ImGui::SameLine();
  if (secondary_button("Open in " + std::string(external_player_word(app.players))).clicked)
    intents.push(player_intent::OpenExternal{});
  text_tooltip("Play this stream in a separate player instead");
}

// True when its ✖ was clicked.
bool side_panel(const char* title, const std::function<void()>& body) {
  // Anchored by its bottom-right corner (pivot 1, 1), so the panel grows upwards as auto-resize
  // fits it to its content.
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x - kSidePanelRight,
                                 viewport->Pos.y + viewport->Size.y - kSidePanelBottom),
                          ImGuiCond_Always, ImVec2(1.0f, 1.0f));
  // A height of 0 leaves the height to auto-resize. The width is the body width plus padding on
  // both sides.
  ImGui::SetNextWindowSize(ImVec2(kPanelWidth + 2.0f * kSidePanelPadding, 0.0f));
  const FloatingPanel panel("##player-side-panel", palette::rgb(20, 13, 40, 245), kSidePanelPadding,
                            ImGuiWindowFlags_AlwaysAutoResize);
  const float top = ImGui::GetCursorPosY();
  label(title, 16.0f, palette::TEXT, bold_family());
  ImGui::SameLine();
  const ImVec2 cross = text_size("✖"_ui, 12.0f);
  // The cross goes to the right edge less its width and 8 points, level with the title's top plus
  // 2. The max with 0 keeps it from moving left of the title's end.
  ImGui::SetCursorPos(ImVec2(ImGui::GetCursorPosX() + std::max(ImGui::GetContentRegionAvail().x - cross.x - 8.0f, 0.0f),
                             top + 2.0f));
  const Interaction close_button = clickable_area("close", ImVec2(cross.x + 8.0f, cross.y + 6.0f));
  paint_text(ImGui::GetWindowDrawList(), close_button.centre(), Anchor::CentreCentre, "✖"_ui, 12.0f,
             close_button.hovered ? palette::TEXT : palette::TEXT_MUTED);
  text_tooltip("Close  (Esc)");
  mark_item("panel-close");
  const bool close = close_button.clicked;
  gap(4.0f);
  // Cap for the body: the viewport height less 260, but at least 160. A 720-point-tall window
  // gives 460.
  const float height = std::max(viewport->Size.y - 260.0f, 160.0f);
  // The body grows with its content up to `height`; beyond it, it scrolls.
  {
    StyleVars body_vars;
    // No child padding, so the body lines up with the title.
    body_vars.set(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::SetNextWindowSizeConstraints(ImVec2(kPanelWidth, 0.0f), ImVec2(kPanelWidth, height));
    // EndChild is called whatever BeginChild returns, as the toolkit requires.
    if (ImGui::BeginChild("##panel-body", ImVec2(kPanelWidth, 0.0f), ImGuiChildFlags_AutoResizeY)) body();
    ImGui::EndChild();
  }
  // Recorded while still inside the panel's window; FloatingPanel ends the window when the
  // function returns.
  mark_window_rect("side-panel");
  return close;
}

}  // namespace

// The stream information box comes first, and only with a player. Then comes either the channel
// list, which returns early, or one side panel, which pushes KeepControlsShown on every frame it
// is drawn.
void show_player_overlays(const App& app, ImageLoader& images, Intents& intents) {
  if (!app.now_playing) return;
  if (app.show_stats && app.player) stream_info_window(app);
  if (!app.overlay) return;
  // The first switch splits off Channels; naming every case keeps it exhaustive.
  switch (*app.overlay) {
    case OverlayPanel::Channels:
      channel_list_panel(app, images, intents);
      return;
    case OverlayPanel::Subtitles:
    case OverlayPanel::Audio:
    case OverlayPanel::PlaybackSettings: break;
  }
  const OverlayPanel panel = *app.overlay;
  bool close = false;
  switch (panel) {
    case OverlayPanel::Subtitles: close = side_panel("Subtitles", [&] { subtitles_body(app, intents); }); break;
    case OverlayPanel::Audio: close = side_panel("Audio", [&] { audio_body(app, intents); }); break;
    // Covers PlaybackSettings.
    default: close = side_panel("Playback", [&] { playback_body(app, intents); }); break;
  }
  // The ✖ pushes ShowPanel with no panel.
  if (close) intents.push(player_intent::ShowPanel{});
  intents.push(player_intent::KeepControlsShown{});
  // Reports "none" on the frame the panel closes; otherwise the panel's enum value.
  report_state("player-panel", close || !app.overlay ? "none" : std::to_string(static_cast<int>(panel)));
}

}  // namespace kerno

// What Home, Live TV, Movies and Series show while no catalogue is held.

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "app/playlist_texts.hpp"
#include "app/presentable.hpp"
#include "display/display.hpp"
#include "pages/help_links.hpp"
#include "pages/page_parts.hpp"
#include "pages/pages.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"
#include "widgets/cards.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

// Sent with FrameWithin on every loading frame; 33 ms is about 30 frames a second.
constexpr std::chrono::milliseconds kAnimationFrame{33};

// Scales each colour channel by the clamped opacity and sets alpha to 255 × opacity. The colour's
// own alpha is not used. A 200 channel at 0.5 becomes 100, and alpha becomes 128.
ImU32 with_opacity(ImU32 colour, float opacity) {
  // Stored premultiplied, as the painter blends it.
  const float a = std::clamp(opacity, 0.0f, 1.0f);
  auto channel = [&](int shift) { return static_cast<int>(std::lround(((colour >> shift) & 0xFF) * a)); };
  return palette::rgb(channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT), channel(IM_COL32_B_SHIFT),
                      static_cast<int>(std::lround(255.0f * a)));
}

void state_mark(ImDrawList* painter, ImVec2 centre, StepState state, float time) {
  switch (state) {
    case StepState::Waiting: painter->AddCircle(centre, 9.0f, palette::BORDER, 0, 1.5f); break;
    case StepState::Running: {
      // s runs from 0 to 1 and back about every 2.1 seconds (2π / 3). The ring grows from 8 to 12
      // pixels as its opacity falls from 1 to 0.3.
      const float s = 0.5f + 0.5f * std::sin(3.0f * time);
      painter->AddCircle(centre, 8.0f + 4.0f * s, with_opacity(palette::ACCENT_SOFT, 1.0f - 0.7f * s), 0, 2.0f);
      painter->AddCircleFilled(centre, 6.0f, palette::ACCENT_SOFT);
      break;
    }
    case StepState::Done: {
      painter->AddCircleFilled(centre, 10.0f, palette::SUCCESS);
      // The three points of the tick mark, drawn as one open polyline.
      const ImVec2 check[] = {ImVec2(centre.x - 4.5f, centre.y + 0.2f), ImVec2(centre.x - 1.2f, centre.y + 3.6f),
                              ImVec2(centre.x + 4.8f, centre.y - 3.4f)};
      painter->AddPolyline(check, 3, palette::SIDEBAR, 0, 2.2f);
      break;
    }
    case StepState::Failed:
      painter->AddCircleFilled(centre, 10.0f, palette::SURFACE_RAISED);
      painter->AddLine(ImVec2(centre.x - 4.0f, centre.y), ImVec2(centre.x + 4.0f, centre.y), palette::TEXT_DIM, 2.0f);
      break;
  }
}

ImU32 status_colour(StepState state) {
  switch (state) {
    case StepState::Waiting: return palette::TEXT_DIM;
    case StepState::Running: return palette::ACCENT_SOFT;
    case StepState::Done: return palette::TEXT_MUTED;
    case StepState::Failed: return palette::TEXT_DIM;
  }
  // Reached only by a value that matches no listed state.
  return palette::TEXT_DIM;
}

// Moves towards the target over 0.35 s; kept under one id so it carries on
// smoothly from frame to frame.
float animated_fraction(float target) {
  // Kept in the current window's storage under "load-fraction". The first call gets the target
  // back as the default, so it starts without animation.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID("load-fraction");
  float shown = storage->GetFloat(key, target);
  // At 60 frames a second, step = (1/60) / 0.35 ≈ 0.048, so a full move from 0 to 1 takes 0.35
  // seconds. A zero or non-finite step leaves the value where it is.
  const float step = ImGui::GetIO().DeltaTime / 0.35f;
  if (std::isfinite(step) && step > 0.0f) {
    shown += std::clamp(target - shown, -step, step);
  }
  // A non-finite stored value is reset to the target rather than kept.
  if (!std::isfinite(shown)) shown = target;
  storage->SetFloat(key, shown);
  return shown;
}

// Draws a card 44 pixels per step plus 46 tall and at most 440 wide. Each step has a state mark, a
// label and a status, and a progress bar runs along the bottom. Drawing is clipped 4 pixels
// outside the card, and a timed frame is asked for so the animation keeps running.
void loading_screen(const LoadProgress& progress, int64_t elapsed, Intents& intents) {
  const std::vector<LoadStep> steps = progress_snapshot(progress);
  const float target = progress_fraction(progress);
  const float n = static_cast<float>(steps.size());
  const float width = std::min(ImGui::GetContentRegionAvail().x - 32.0f, 440.0f);
  const float height = 44.0f * n + 46.0f;
  centre_next(width);
  const ImVec2 min = ImGui::GetCursorScreenPos();
  // Reserves the card's space in the layout and gives the test mark an item to attach to.
  ImGui::Dummy(ImVec2(width, height));
  mark_item("loading-card");
  const ImVec2 max(min.x + width, min.y + height);
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->PushClipRect(ImVec2(min.x - 4.0f, min.y - 4.0f), ImVec2(max.x + 4.0f, max.y + 4.0f), true);
  paint_card_frame(painter, min, max, CardLook{palette::SURFACE, palette::BORDER, 14.0f, 0.0f});
  const float time = static_cast<float>(ImGui::GetTime());

  for (size_t i = 0; i < steps.size(); ++i) {
    const LoadStep& step = steps[i];
    // Row i is centred at 8 + 44i + 22 from the top; the second step is at 74.
    const float centre_y = min.y + 8.0f + 44.0f * static_cast<float>(i) + 22.0f;
    state_mark(painter, ImVec2(min.x + 28.0f, centre_y), step.state, time);
    paint_text(painter, ImVec2(min.x + 52.0f, centre_y), Anchor::LeftCentre, step.label, 15.0f,
               step.state == StepState::Waiting ? palette::TEXT_DIM : palette::TEXT, bold_family());
    const std::string status = step_status_text(step);
    if (!status.empty())
      paint_text(painter, ImVec2(max.x - 18.0f, centre_y), Anchor::RightCentre, status, 13.5f,
                 status_colour(step.state));
  }

  // Never drawn below 2%, so even an empty bar shows a sliver.
  const float drawn = std::max(animated_fraction(target), 0.02f);
  const ImVec2 track_min(min.x + 18.0f, max.y - 26.0f);
  // The track stops 114 pixels short of the right edge, leaving room for the percent and the
  // elapsed time.
  const ImVec2 track_max(min.x + 18.0f + width - 132.0f, max.y - 18.0f);
  const float track_width = track_max.x - track_min.x;
  painter->AddRectFilled(track_min, track_max, palette::SURFACE_RAISED, 4.0f);
  const float fill_width = track_width * std::min(drawn, 1.0f);
  painter->AddRectFilled(track_min, ImVec2(track_min.x + fill_width, track_max.y), palette::ACCENT, 4.0f);
  // phase is the fractional part of 0.7 × time and repeats about every 1.43 s. A 50-pixel band
  // sweeps across the filled part and is clipped to it. With a fill of 200 and phase 0.5, the band
  // spans 75 to 125.
  const float phase = 0.7f * time - std::floor(0.7f * time);
  const float band_left = std::max(track_min.x + (fill_width + 50.0f) * phase - 50.0f, track_min.x);
  const float band_right = std::min(track_min.x + (fill_width + 50.0f) * phase, track_min.x + fill_width);
  if (band_right > band_left)
    painter->AddRectFilled(ImVec2(band_left, track_min.y), ImVec2(band_right, track_max.y),
                           palette::rgb(92, 86, 153, 153), 4.0f);
  const float track_centre = (track_min.y + track_max.y) * 0.5f;
  // Rounded down, so 0.999 shows 99% until the bar is truly full.
  const std::string percent = std::to_string(static_cast<int>(std::floor(std::min(drawn, 1.0f) * 100.0f))) + "%";
  paint_text(painter, ImVec2(track_max.x + 12.0f, track_centre), Anchor::LeftCentre, percent, 15.0f, palette::TEXT,
             bold_family());
  paint_text(painter, ImVec2(max.x - 18.0f, track_centre), Anchor::RightCentre, elapsed_text(elapsed), 12.5f,
             palette::TEXT_DIM, FontFace::Monospace);
  painter->PopClipRect();
  intents.push(ask::FrameWithin{kAnimationFrame});
}

struct FailedIntent {
  bool retry = false;
  bool edit = false;
};

// Centres the two buttons together. The total width is the retry text in SemiBold plus the edit
// text, padding on both sides of each, and one item gap. The offset is rounded with round_to_32th
// and never goes below 0.
FailedIntent load_failed_buttons() {
  FailedIntent intent;
  const std::string_view retry = "🔄  Try again"_ui;
  const std::string_view edit = "✏  Edit playlist"_ui;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float width = text_size(retry, kButtonSize, FontFace::SemiBold).x + text_size(edit, kButtonSize).x +
                      style.FramePadding.x * 4.0f + style.ItemSpacing.x;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() +
                       round_to_32th(std::max((ImGui::GetContentRegionAvail().x - width) * 0.5f, 0.0f)));
  if (primary_button(retry).clicked) intent.retry = true;
  mark_item("load-retry");
  ImGui::SameLine();
  if (secondary_button(edit).clicked) intent.edit = true;
  mark_item("load-edit");
  return intent;
}

// Shows a warning, the heading, and the error made presentable in a centred area 520 pixels wide.
// Then come the buttons and the help links. The button intents are pushed only after everything is
// drawn.
void failed_state(const App& app, const std::string& name, const std::string& error, Intents& intents) {
  centred_label("⚠"_ui, 40.0f, palette::STAR);
  gap(8.0f);
  centred_label("Couldn't load " + quoted_name(name), 19.0f, palette::TEXT, bold_family(), TextWrap::AtWidth,
                row_limit::kTitle);
  gap(4.0f);
  const std::string shown = presentable_text(error);
  centred_area(520.0f, [&] { centred_label(shown, kBodySize, palette::TEXT_MUTED, FontFace::Regular, TextWrap::AtWidth); });
  gap(14.0f);
  const FailedIntent intent = load_failed_buttons();
  gap(18.0f);
  centred_label("Still not working? Your provider's account may have ended. Check with them, or contact us:", 13.0f,
                palette::TEXT_MUTED, FontFace::Regular, TextWrap::AtWidth);
  centred_area(520.0f, [&] { help_links(intents); });

  if (intent.retry) intents.push(ask::RefreshPlaylist{});
  // Editing needs an active playlist; without one, the click does nothing.
  if (intent.edit && app.store.active) intents.push(ask::EditPlaylist{*app.store.active});
}

}  // namespace

void no_catalog_page(const App& app, const std::string& name, Intents& intents) {
  // The top gap is 22% of the available height and at least 40 pixels, rounded with round_to_32th.
  gap(round_to_32th(std::max(0.22f * ImGui::GetContentRegionAvail().y, 40.0f)));
  // Loading takes priority over a stored error. If neither applies, the page asks for a playlist
  // to be chosen.
  if (app.loading) {
    centred_label("Setting up " + quoted_name(name), 21.0f, palette::TEXT, bold_family(), TextWrap::AtWidth,
                  row_limit::kTitle);
    gap(4.0f);
    centred_label("Large playlists can take a minute the first time. Everything is saved afterwards.", kBodySize,
                  palette::TEXT_MUTED, FontFace::Regular, TextWrap::AtWidth);
    gap(20.0f);
    const LoadingState& loading = *app.loading;
    // Elapsed time is measured on the monotonic clock from the moment loading started.
    loading_screen(*loading.progress, elapsed_seconds(loading.started, app.env().clock->monotonic()), intents);
    return;
  }
  if (app.load_error) {
    const std::string error = *app.load_error;
    failed_state(app, name, error, intents);
    return;
  }
  empty_state("📂"_ui, "Choose a playlist", "Pick a playlist from the menu on the left.");
}

}  // namespace kerno

// The update dialog's body: the new version and its notes with "Install
// now" and "Later", or the installer download's progress. It only draws and
// reports the button pressed; the App starts and ends the download.

#include <imgui.h>

#include <string>

#include "app/settings_texts.hpp"
#include "pages/pages.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "updater/update.hpp"
#include "widgets/basics.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {

namespace {

constexpr float kWidth = 420.0f;
// The window's margins, title, version line and buttons, with their gaps.
constexpr float kRoomBesideNotes = 220.0f;

// Text wrapped at the window's fixed width.
void wrapped(std::string_view text, float size, ImU32 colour) { wrapped_paragraphs(text, size, colour, kWidth); }

UpdateChoice update_dialog_buttons() {
  const std::string_view install_text = "Install now";
  const std::string_view later_text = "Later";
  const float left = ImGui::GetCursorPosX();
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  ImGui::SetCursorPosX(left + kWidth - button_width(install_text, bold_family()) - spacing -
                       button_width(later_text, FontFace::Regular));
  const bool later = secondary_button(later_text).clicked;
  mark_item("update-later");
  ImGui::SameLine();
  const bool install = primary_button(install_text).clicked;
  mark_item("update-install-now");
  if (install) return UpdateChoice::InstallNow;
  return later ? UpdateChoice::Later : UpdateChoice::None;
}

void download_progress(const UpdateDownloadProgress& progress) {
  const DownloadDisplay shown = download_display(progress.received.load(), progress.total.load());
  push_font(FontFace::Regular, kBodySize);
  StyleColors colours;
  colours.set(ImGuiCol_PlotHistogram, palette::ACCENT).set(ImGuiCol_FrameBg, palette::FIELD);
  ImGui::ProgressBar(shown.fraction, ImVec2(kWidth, 0.0f), shown.text.c_str());
  colours.pop();
  pop_font();
  mark_item("update-progress");
  wrapped("The app closes and the installer opens when the download finishes.", 12.5f, palette::TEXT_DIM);
}

UpdateChoice update_body(const App& app) {
  const UpdateInfo& info = *app.update;
  ImGui::Dummy(ImVec2(kWidth, 0.0f));
  label("Update available", 19.0f, palette::TEXT, bold_family());
  gap(4.0f);
  wrapped("Kerno " + info.version + " is ready (you have " + std::string(kAppVersion) + ").", kBodySize,
          palette::TEXT_MUTED);
  if (!info.notes.empty()) {
    gap(6.0f);
    // The notes give up rows first: the title and the buttons stay on the screen.
    wrapped_paragraphs(info.notes, 13.0f, palette::TEXT_DIM, kWidth, FontFace::Regular,
                       rows_on_screen(13.0f, kRoomBesideNotes));
  }
  gap(18.0f);
  if (app.update_download) {
    // The App asks for a frame every 200 ms while the download runs.
    download_progress(*app.update_download);
    return UpdateChoice::None;
  }
  return update_dialog_buttons();
}

}  // namespace

void update_dialog(const App& app, DialogClose close, Intents& intents) {
  if (!app.update) return;
  intents.push(ask::UpdateAnswer{update_body(app), close});
}

}  // namespace kerno

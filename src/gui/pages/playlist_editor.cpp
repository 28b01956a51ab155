// The playlist editor's body; the App validates and saves what it hands back.

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "app/playlist_texts.hpp"
#include "app/presentable.hpp"
#include "pages/page_parts.hpp"
#include "pages/pages.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"
#include "xtream/xtream_link.hpp"

namespace kerno {
namespace {

constexpr float kBodyWidth = 480.0f;
constexpr ImU32 kErrorFill = palette::rgb(56, 24, 30);
constexpr ImU32 kErrorText = palette::rgb(255, 170, 176);

// True when a tab was clicked (its fields then take the keyboard).
bool source_kind_tabs(PlaylistForm& form) {
  bool changed = false;
  begin_framed_card(CardLook{palette::FIELD, 0, 10.0f, 4.0f});
  StyleVars vars;
  vars.set(ImGuiStyleVar_ItemSpacing, ImVec2(4.0f, 4.0f));
  const float width = std::floor((ImGui::GetContentRegionAvail().x - 8.0f) / 3.0f);
  struct Tab {
    const char* text;
    const char* mark;
    SourceKind kind;
  };
  static constexpr Tab kTabs[] = {{"Your link", "editor-tab-Link", SourceKind::Link},
                                  {"Login", "editor-tab-Login", SourceKind::Login},
                                  {"File", "editor-tab-File", SourceKind::File}};
  bool first = true;
  for (const Tab& tab : kTabs) {
    if (!first) ImGui::SameLine();
    first = false;
    Interaction area = clickable_area(tab.text, ImVec2(width, 32.0f));
    mark_item(tab.mark);
    const bool selected = form.kind == tab.kind;
    if (area.visible) {
      ImDrawList* painter = ImGui::GetWindowDrawList();
      if (selected)
        painter->AddRectFilled(area.min, area.max, palette::ACCENT, 7.0f);
      else if (area.hovered)
        painter->AddRectFilled(area.min, area.max, palette::SURFACE_RAISED, 7.0f);
      paint_text(painter, area.centre(), Anchor::CentreCentre, tab.text, kBodySize,
                 selected ? palette::WHITE : palette::TEXT_MUTED, selected ? FontFace::SemiBold : FontFace::Regular);
    }
    if (area.clicked) {
      form.kind = tab.kind;
      form.error.reset();
      changed = true;
    }
  }
  vars.pop();
  end_framed_card();
  return changed;
}

// `focus`: the keyboard goes to the next field.
void focus_next(bool focus) {
  if (focus) ImGui::SetKeyboardFocusHere();
}

constexpr float kEyeRoom = 44.0f;

void eye_button(bool& show, const char* show_tip, const char* hide_tip) {
  ImGui::SameLine(0.0f, 12.0f);
  if (icon_button("👁"_ui, show ? hide_tip : show_tip).clicked) show = !show;
  mark_item("editor-eye");
}

void link_fields(PlaylistForm& form, bool focus) {
  form_label("Playlist link");
  const char* hint = "http://server:port/get.php?username=\xE2\x80\xA6&password=\xE2\x80\xA6";
  // A saved link that may hold a login shows its server and dots until the
  // field is clicked (or reached by Tab): then it shows and takes what is
  // typed at once. The masked text and the link share the field's ID, so the
  // field stays active while the link replaces the dots.
  switch (link_field(form)) {
    case LinkField::Whole:
      focus_next(focus);
      text_field("##url", form.url, hint, 0.0f);
      mark_item("editor-url");
      break;
    case LinkField::Masked: {
      // Editable, so the field's state holds the dots it starts from; what is
      // typed in the very frame of the click goes into this copy and is lost.
      std::string masked = masked_link(form.url);
      text_field("##url", masked, hint, ImGui::GetContentRegionAvail().x - kEyeRoom);
      mark_item("editor-url");
      if (ImGui::IsItemActivated()) {
        form.show_password = true;
        if (ImGuiInputTextState* field = ImGui::GetInputTextState(ImGui::GetItemID())) {
          field->ReloadUserBufAndMoveToEnd();
          // Escape puts back the link, never the dots.
          field->TextToRevertTo.resize(static_cast<int>(form.url.size()) + 1);
          std::copy_n(form.url.c_str(), form.url.size() + 1, field->TextToRevertTo.Data);
        }
      }
      eye_button(form.show_password, "Show link", "Hide link");
      break;
    }
    case LinkField::Shown:
      focus_next(focus);
      text_field("##url", form.url, hint, ImGui::GetContentRegionAvail().x - kEyeRoom);
      mark_item("editor-url");
      eye_button(form.show_password, "Show link", "Hide link");
      break;
  }
  if (parse_xtream_link(form.url)) {
    gap(4.0f);
    label("✔  Link recognized: you'll get live TV, movies, series and the TV guide."_ui, 13.0f,
          palette::SUCCESS, FontFace::Regular, TextWrap::AtWidth);
  }
}

void login_fields(PlaylistForm& form, bool focus) {
  form_label("Server address");
  focus_next(focus);
  text_field("##server", form.server, "http://server-address:port", 0.0f);
  mark_item("editor-server");
  gap(6.0f);
  form_label("Username");
  text_field("##username", form.username, "Your username", 0.0f);
  mark_item("editor-username");
  gap(6.0f);
  form_label("Password");
  text_field("##password", form.password, "Your password", ImGui::GetContentRegionAvail().x - kEyeRoom,
             form.show_password ? FieldMode::Editable : FieldMode::Masked);
  mark_item("editor-password");
  eye_button(form.show_password, "Show password", "Hide password");
}

void playlist_file_row(PlaylistForm& form, bool focus, Intents& intents) {
  form_label("Playlist file");
  focus_next(focus);
  text_field("##path", form.path, "/home/you/playlist.m3u", ImGui::GetContentRegionAvail().x - 96.0f);
  mark_item("editor-path");
  ImGui::SameLine(0.0f, 8.0f);
  if (ImGui::Button("Browse\xE2\x80\xA6", ImVec2(88.0f, 34.0f))) intents.push(ask::BrowsePlaylistFile{});
  mark_item("editor-browse");
}

void editor_error_line(const std::string& error) {
  gap(10.0f);
  const std::string text = std::string("⚠  "_ui) + error;
  framed_card(CardLook{kErrorFill, 0, 8.0f, 10.0f},
              [&] { label(text, kBodySize, kErrorText, FontFace::Regular, TextWrap::AtWidth); });
}

void editor_buttons(const PlaylistForm& form, EditorChoice& choice) {
  const char* primary = form.edit_id ? "Save changes" : "Start watching";
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float total = button_width(primary, FontFace::SemiBold) + spacing + button_width("Cancel", FontFace::Regular);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - total));
  if (secondary_button("Cancel").clicked) choice.cancel = true;
  mark_item("editor-cancel");
  ImGui::SameLine();
  if (primary_button(primary).clicked) choice.submit = true;
  mark_item("editor-submit");
}

EditorChoice editor_body(PlaylistForm& form, Intents& intents) {
  EditorChoice choice;
  const bool waiting_for_chooser = form.browsing;

  ImGui::Dummy(ImVec2(kBodyWidth, 0.0f));
  if (waiting_for_chooser) ImGui::BeginDisabled();
  label(editor_title(form), 22.0f, palette::TEXT, bold_family());
  label("Use the playlist link or Xtream login from your provider.", kBodySize, palette::TEXT_MUTED);
  gap(14.0f);
  // The first field takes the keyboard when the editor opens and when another
  // tab is chosen: typing right after "Log in" goes into the server address.
  const bool focus_first = source_kind_tabs(form) || ImGui::IsWindowAppearing();
  gap(14.0f);
  switch (form.kind) {
    case SourceKind::Link: link_fields(form, focus_first); break;
    case SourceKind::Login: login_fields(form, focus_first); break;
    case SourceKind::File: playlist_file_row(form, focus_first, intents); break;
  }
  gap(6.0f);
  form_label("Name (optional)");
  text_field("##name", form.name, "Kerno", 0.0f);
  mark_item("editor-name");
  if (form.error) editor_error_line(*form.error);
  gap(18.0f);
  editor_buttons(form, choice);
  if (waiting_for_chooser) {
    ImGui::EndDisabled();
    return EditorChoice{};
  }
  if (ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false))
    choice.submit = true;
  return choice;
}

}  // namespace

void playlist_editor_dialog(PlaylistForm& form, DialogClose close, Intents& intents) {
  const EditorChoice choice = editor_body(form, intents);
  intents.push(ask::EditorAnswer{choice, close});
}

}  // namespace kerno

#include "ui/top_bar.hpp"

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "app/screen_texts.hpp"
#include "display/display.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "util/test_report.hpp"
#include "widgets/basics.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"
#include "widgets/text_input.hpp"

namespace kerno {
namespace {

constexpr float kSearchWidth = 360.0f;

// True when it changed.
bool search_field(std::string& text, const std::string& hint, float width) {
  StyleVars vars;
  vars.set(ImGuiStyleVar_FramePadding, ImVec2(12.0f, 8.0f));
  StyleColors colours;
  colours.set(ImGuiCol_TextDisabled, palette::TEXT_DIM);
  push_font(FontFace::Regular, kBodySize);
  ImGui::SetNextItemWidth(width);
  // The shell may have changed the text since the field last drew (Escape
  // empties it before the pages draw): the field takes the new text.
  const ImGuiID id = ImGui::GetID("##search");
  if (ImGuiInputTextState* state = ImGui::GetInputTextState(id); state && ImGui::GetActiveID() == id) {
    if (std::string_view(state->TextA.Data ? state->TextA.Data : "", static_cast<size_t>(state->TextLen)) != text)
      state->ReloadUserBufAndMoveToEnd();
  }
  // Escape empties the search (the shortcut does the same), rather than the
  // toolkit's default of restoring the text the field started with.
  const bool changed = text_input("##search", text, ImGuiInputTextFlags_EscapeClearsAll, hint.c_str());
  mark_item("search");
  pop_font();
  return changed;
}


// Its digits need not all be as wide.
float widest_clock_width(float size) {
  float digit = 0.0f;
  for (const char* d : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})
    digit = std::max(digit, text_size(d, size).x);
  return 4.0f * digit + text_size(":", size).x;
}

}  // namespace

std::string search_hint(const App& app) {
  std::string base;
  switch (app.screen.kind) {
    case Screen::Kind::Browse:
      base = std::string("🔍  Search "_ui) + std::string(kind_display_name_lower(app.screen.browse));
      break;
    case Screen::Kind::Favorites: base = "🔍  Search favorites"_ui; break;
    case Screen::Kind::Recent: base = "🔍  Search history"_ui; break;
    default: base = "🔍  Search channels, movies and series"_ui; break;
  }
  return base + "      Ctrl+F";
}

void top_bar_panel(const App& app, Intents& intents) {
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float right = origin.x + ImGui::GetContentRegionAvail().x;
  const float row_height = std::max(kInteractiveHeight + 2.0f, 32.0f);
  const float middle = origin.y + row_height / 2.0f;
  const ImGuiStyle& style = ImGui::GetStyle();

  const std::string_view title = screen_title(app);
  const ImVec2 title_size = text_size(title, 22.0f, FontFace::SemiBold);
  ImGui::SetCursorScreenPos(ImVec2(origin.x, middle - title_size.y / 2.0f));
  label(title, 22.0f, palette::TEXT, FontFace::SemiBold);

  // The clock, the refresh button (or its spinner) and the clear button keep
  // their room whether they show or not, the clock that of its widest time,
  // so the search box never moves.
  const std::string clock = format_clock(app.env().clock->unix_seconds());
  const ImVec2 clock_size = text_size(clock, 14.0f);
  ImGui::SetCursorScreenPos(ImVec2(right - clock_size.x, middle - clock_size.y / 2.0f));
  label(clock, 14.0f, palette::TEXT_MUTED);
  float x = right - widest_clock_width(14.0f) - style.ItemSpacing.x - 6.0f;

  x -= 32.0f;
  if (app.store.active) {
    if (!app.loading) {
      ImGui::SetCursorScreenPos(ImVec2(x, middle - 16.0f));
      if (icon_button("🔄"_ui, "Refresh playlist  (F5)").clicked) intents.push(ask::RefreshPlaylist{});
    } else {
      ImGui::SetCursorScreenPos(ImVec2(x + 7.0f, middle - 9.0f));
      spinner(18.0f, palette::ACCENT_SOFT);
      if (ImGui::IsItemHovered()) tooltip("Updating playlist\xE2\x80\xA6");
    }
  }
  x -= style.ItemSpacing.x + 6.0f;

  x -= 32.0f;
  bool clear = false;
  if (!app.search.empty()) {
    ImGui::SetCursorScreenPos(ImVec2(x, middle - 16.0f));
    clear = icon_button("✖"_ui, "Clear search  (Esc)").clicked;
  }
  x -= style.ItemSpacing.x;

  const float title_right = origin.x + title_size.x + style.ItemSpacing.x;
  const float width = std::max(std::min(kSearchWidth, x - title_right), 60.0f);
  ImGui::SetCursorScreenPos(ImVec2(x - width, middle - (kBodySize + 16.0f) / 2.0f));
  std::string search = app.search;
  if (search_field(search, search_hint(app), width)) intents.push(ask::TypeSearch{search});
  test_report::state("search", search);
  // The clear button empties the search after whatever the box took this frame.
  if (clear) intents.push(ask::ClearSearch{});
  if (app.focus_search) {
    ImGui::SetKeyboardFocusHere(-1);
    intents.push(ask::SearchFocused{});
  }

  // 11 below the content area, whose bottom margin is 12.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float rule_y = window->Pos.y + window->Size.y - 12.0f + 11.0f;
  window->DrawList->PushClipRectFullScreen();
  window->DrawList->AddLine(ImVec2(origin.x, rule_y), ImVec2(right, rule_y), palette::BORDER, 1.0f);
  window->DrawList->PopClipRect();
}

}  // namespace kerno

/*
 * Draws the controls the player's screens share: icon and toggle buttons, tick rows, rounded
 * choice buttons, a delay stepper row, a vertical gradient, a LIVE badge and the card that stands
 * in for a missing picture. Each control first reserves its box with clickable_area or a Dummy
 * item, so layout and input are settled, and paints only when that box is visible. Hovering or
 * holding picks the fill. The width helpers repeat the sums the buttons use, so callers can plan a
 * row before drawing it. Controls that change playback push intents instead of acting.
 */
#include "player_ui/player_widgets.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <imgui_internal.h>

#include "model/records.hpp"
#include "player_ui/player_texts.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "util/test_report.hpp"
#include "widgets/items.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {

// Tests the last submitted item, so it must come right after the item it describes.
void text_tooltip(std::string_view text) {
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) return;
  tooltip(text);
}

// The style is pushed before Begin so the window opens with this fill, border, padding and
// 14-point rounding. The destructor body calls End before the members pop the style, because
// members are destroyed after the body runs.
FloatingPanel::FloatingPanel(const char* id, ImU32 fill, float padding, ImGuiWindowFlags flags) {
  colours_.set(ImGuiCol_WindowBg, fill).set(ImGuiCol_Border, palette::BORDER);
  vars_.set(ImGuiStyleVar_WindowPadding, ImVec2(padding, padding))
      .set(ImGuiStyleVar_WindowRounding, 14.0f)
      .set(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::Begin(id, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | flags);
  // Raised on every frame, so the panel draws over windows begun earlier even though
  // NoFocusOnAppearing keeps it from taking focus.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
}

FloatingPanel::~FloatingPanel() { ImGui::End(); }

void live_badge() {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The 46 × 20 box is reserved before the visibility test, so layout still advances when the
  // badge is scrolled out of view.
  ImGui::Dummy(ImVec2(46, 20));
  if (!rect_visible(at, ImVec2(at.x + 46, at.y + 20))) return;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const ImVec2 max(at.x + 46, at.y + 20);
  painter->AddRectFilled(at, max, palette::SUCCESS, 5.0f);
  // Centred at (23, 10), half of the 46 × 20 box.
  paint_text(painter, ImVec2(at.x + 23, at.y + 10), Anchor::CentreCentre, "LIVE", 11.5f, palette::rgb(12, 18, 46),
             bold_family());
}

float player_icon_button_width(std::string_view icon, float size) {
  // At least 22 points wider than the icon size and 6 points of margin on each side of the glyph.
  // For example, size 20 and a glyph 30 wide give max(42, 42) = 42.
  return std::max(size + 22.0f, text_size(icon, size).x + 12.0f);
}

Interaction player_icon_button(std::string_view id, std::string_view icon, std::string_view hover, float size,
                               bool enabled) {
  // Built from the same width helper that callers use to plan a row, so their sums match what is
  // drawn.
  const ImVec2 box(player_icon_button_width(icon, size), size + 18.0f);
  // The disabled scope covers the area, so a disabled button reports no click.
  ImGui::BeginDisabled(!enabled);
  Interaction result = clickable_area(id, box);
  text_tooltip(hover);
  ImGui::EndDisabled();
  // The interaction is returned even when the button is off screen, so the caller still sees its
  // state.
  if (!result.visible) return result;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  // Held takes precedence over hovered: white at alpha 40 against 24.
  if (result.held)
    painter->AddRectFilled(result.min, result.max, palette::rgb(255, 255, 255, 40), 10.0f);
  else if (result.hovered)
    painter->AddRectFilled(result.min, result.max, palette::rgb(255, 255, 255, 24), 10.0f);
  paint_text(painter, result.centre(), Anchor::CentreCentre, icon, size,
             enabled ? palette::WHITE : palette::rgb(255, 255, 255, 80));
  return result;
}

namespace {
// "CC" is letters, not a glyph, so it is drawn at 14 points against 18 for the icons.
float toggle_icon_size(std::string_view icon) { return icon == "CC" ? 14.0f : 18.0f; }
}  // namespace

float player_toggle_button_width(std::string_view icon) {
  // At least 42 wide; a bold label 20 wide still gets 42.
  return std::max(42.0f, text_size(icon, toggle_icon_size(icon), bold_family()).x + 16.0f);
}

bool player_toggle_button(bool open, std::string_view icon, std::string_view hover) {
  const float size = toggle_icon_size(icon);
  const ImVec2 box(player_toggle_button_width(icon), 38.0f);
  // The hover text also serves as the area's ID, so two toggles in one ID scope need different
  // hover texts.
  const Interaction result = clickable_area(hover, box);
  text_tooltip(hover);
  if (result.visible) {
    ImDrawList* painter = ImGui::GetWindowDrawList();
    // When open, the accent fill is used whether or not the pointer is over it.
    if (open)
      painter->AddRectFilled(result.min, result.max, palette::ACCENT, 10.0f);
    else if (result.hovered)
      painter->AddRectFilled(result.min, result.max, palette::rgb(255, 255, 255, 24), 10.0f);
    paint_text(painter, result.centre(), Anchor::CentreCentre, icon, size, open ? palette::WHITE : palette::TEXT_SOFT,
               bold_family());
  }
  return result.clicked;
}

bool check_row(std::string_view id, std::string_view text, bool selected) {
  // Clamped to at least 1 point, so a zero or negative available width still yields an area.
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const Interaction result = clickable_area(id, ImVec2(width, 32.0f));
  // Off screen, it still returns the click state without painting.
  if (!result.visible) return result.clicked;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const float middle = result.centre().y;
  if (selected) {
    painter->AddRectFilled(result.min, result.max, palette::ACCENT_TINT, 8.0f);
    // The tick sits centred 16 points from the left; the text starts at 32.
    paint_text(painter, ImVec2(result.min.x + 16.0f, middle), Anchor::CentreCentre, "✔"_ui, 13.0f,
               palette::ACCENT_SOFT);
  } else if (result.hovered) {
    painter->AddRectFilled(result.min, result.max, palette::SURFACE_RAISED, 8.0f);
  }
  const TextBlock block =
      text_label(text, 13.5f, selected ? palette::WHITE : palette::TEXT_SOFT, width - 40.0f, row_limit::kLine);
  // Centred vertically by moving up half the block's height.
  paint_text_block(painter, block, ImVec2(result.min.x + 32.0f, middle - block.extent.y * 0.5f));
  return result.clicked;
}

bool choice_button(std::string_view text, bool selected) {
  const ImVec2 label = text_size(text, 13.0f);
  // 12 points of padding on each side, and at least 28 tall.
  const ImVec2 box(label.x + 24.0f, std::max(28.0f, label.y + 10.0f));
  // The text is also the ID, so choice texts within one ID scope must differ.
  const Interaction result = clickable_area(text, box);
  if (result.visible) {
    ImDrawList* painter = ImGui::GetWindowDrawList();
    ImU32 fill = selected ? palette::ACCENT : palette::SURFACE_RAISED;
    // The hover tint applies only when the button is not selected.
    if (!selected && result.hovered) fill = palette::rgb(44, 56, 120);
    painter->AddRectFilled(result.min, result.max, fill, 14.0f);
    paint_text(painter, result.centre(), Anchor::CentreCentre, text, 13.0f,
               selected ? palette::WHITE : palette::TEXT_SOFT);
  }
  return result.clicked;
}

// Writes the quad straight into the draw list because a colour per vertex gives the top-to-bottom
// blend. The white-pixel UV makes the font texture leave each vertex colour unchanged.
void gradient_rect(ImDrawList* painter, ImVec2 min, ImVec2 max, ImU32 top, ImU32 bottom) {
  const ImVec2 uv = painter->_Data->TexUvWhitePixel;
  // Reserves 6 indices and 4 vertices first; the base read after this is the index the first
  // vertex written here receives.
  painter->PrimReserve(6, 4);
  const auto base = static_cast<ImDrawIdx>(painter->_VtxCurrentIdx);
  painter->PrimWriteVtx(min, uv, top);                     // top-left
  painter->PrimWriteVtx(ImVec2(max.x, min.y), uv, top);    // top-right
  painter->PrimWriteVtx(ImVec2(min.x, max.y), uv, bottom); // bottom-left
  painter->PrimWriteVtx(max, uv, bottom);                  // bottom-right
  // Two triangles share the diagonal: (top-left, top-right, bottom-left) and (top-right,
  // bottom-left, bottom-right).
  painter->PrimWriteIdx(base);
  painter->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1));
  painter->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
  painter->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1));
  painter->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
  painter->PrimWriteIdx(static_cast<ImDrawIdx>(base + 3));
}

namespace {

// Must match what delay_stepper lays out: three buttons, a value box as wide as "+00.0 s" in the
// monospace face, and three gaps between the four items.
float delay_stepper_width() {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float reset = button_width("Reset");
  const float plus = button_width(" + ");
  const float minus = button_width(" \u2212 ");
  return reset + plus + minus + text_size("+00.0 s", kMonospaceSize, FontFace::Monospace).x +
         style.ItemSpacing.x * 3.0f;
}

void delay_stepper(std::string_view property, double value, std::string_view earlier, std::string_view later,
                   Intents& intents) {
  // Reads " − ", the value, " + ", "Reset" from left to right, in keyboard order too.
  ImGui::PushID(property.data(), property.data() + property.size());
  // The buttons carry the same labels in every row; the ID pushed from `property` just above keeps
  // them apart. Each click steps the delay by 0.1 s.
  if (ImGui::Button(" \u2212 ")) intents.push(player_intent::AdjustDelay{std::string(property), -0.1});
  text_tooltip(earlier);
  ImGui::SameLine();
  const std::string shown = delay_text(value);
  // The value box has the fixed width of "+00.0 s", so the + button does not shift as the digits
  // change.
  const float value_width = text_size("+00.0 s", kMonospaceSize, FontFace::Monospace).x;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The Dummy reserves the box for layout; the text is then painted centred over it.
  ImGui::Dummy(ImVec2(value_width, kInteractiveHeight));
  paint_text(ImGui::GetWindowDrawList(), ImVec2(at.x + value_width * 0.5f, at.y + kInteractiveHeight * 0.5f),
             Anchor::CentreCentre, shown, kMonospaceSize, palette::TEXT, FontFace::Monospace);
  ImGui::SameLine();
  if (ImGui::Button(" + ")) intents.push(player_intent::AdjustDelay{std::string(property), 0.1});
  text_tooltip(later);
  ImGui::SameLine();
  // Reset is dimmed when delay_resettable rejects the value. Its click is read inside the disabled
  // scope, and the intent is pushed after the scope ends.
  ImGui::BeginDisabled(!delay_resettable(value));
  const bool reset = ImGui::Button("Reset");
  ImGui::EndDisabled();
  if (reset) intents.push(player_intent::ResetDelay{std::string(property)});
  ImGui::PopID();
}

}  // namespace

void delay_adjust_row(std::string_view label, std::string_view property, double value, std::string_view earlier,
                      std::string_view later, Intents& intents) {
  const float row_top = ImGui::GetCursorPosY();
  const float left = ImGui::GetCursorPosX();
  const float right = left + ImGui::GetContentRegionAvail().x;
  // Moves the 13-point label down to centre it against the stepper's kInteractiveHeight.
  ImGui::SetCursorPosY(row_top + (kInteractiveHeight - 13.0f) * 0.5f);
  kerno::label(label, 13.0f, palette::TEXT_SOFT);
  // Right-aligns the stepper. In a row narrower than the stepper, it starts at the left edge and
  // runs past the right.
  ImGui::SetCursorPos(ImVec2(std::max(right - delay_stepper_width(), left), row_top));
  delay_stepper(property, value, earlier, later, intents);
}


// Passes the key and value straight to test_report::state.
void report_state(std::string_view key, std::string_view value) { test_report::state(key, value); }

void audio_only_card(ImDrawList* painter, ImageLoader& images, const Item& item, ImVec2 min, ImVec2 max,
                     bool compact) {
  constexpr std::string_view kAudioOnly = "Audio only";
  const float width = max.x - min.x, height = max.y - min.y;
  const ImVec2 centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  const float note_size = compact ? 13.0f : 16.0f;
  const float note_height = text_size(kAudioOnly, note_size).y;
  const float space = compact ? 6.0f : 16.0f;
  ImVec2 top_left, bottom_right;
  // With a logo, the logo box sets the top of the group. Without one, the wrapped name sets it.
  if (!item.logo().empty()) {
    // The logo fitted whole in a 16:9 box; its initials while it loads.
    const float box_width = compact ? width - 80.0f : std::min(width * 0.4f, 360.0f);
    // The height is held below what is left after the note, the gap and a 16 or 40 point margin.
    // For example, compact at width 280 gives a 200-wide box and 112.5 at 16:9, unless the card is
    // too short for that.
    const float box_height = std::min(box_width * 9.0f / 16.0f, height - note_height - space - (compact ? 16.0f : 40.0f));
    const float top = centre.y - (box_height + space + note_height) * 0.5f;
    top_left = ImVec2(centre.x - box_width * 0.5f, top);
    // Kept at least one point tall when the card is too short for any box.
    bottom_right = ImVec2(centre.x + box_width * 0.5f, top + std::max(box_height, 1.0f));
    poster_image(images, top_left, bottom_right, item.logo(), item.name(), compact ? 8.0f : 14.0f, ImageFit::Contain);
  } else {
    // Bold name wrapped to 85% of the width when compact, otherwise 60%, and never narrower than
    // 10 points.
    const TextBlock name = text_label(item.name(), compact ? 16.0f : 26.0f, palette::TEXT,
                                      std::max(width * (compact ? 0.85f : 0.6f), 10.0f), row_limit::kPictureName,
                                      bold_family());
    // The name, the gap and the note are centred as one block.
    const float top = centre.y - (name.extent.y + space + note_height) * 0.5f;
    top_left = ImVec2(centre.x - width * 0.5f, top);
    bottom_right = ImVec2(centre.x + width * 0.5f, top + name.extent.y);
    paint_centred_rows(painter, name, top_left, width);
  }
  // The note is placed under whichever bottom edge the branch above set.
  paint_text(painter, ImVec2(centre.x, bottom_right.y + space + note_height * 0.5f), Anchor::CentreCentre,
             kAudioOnly, note_size, palette::TEXT_MUTED);
  // The marked rectangle covers the picture or name together with the note below it.
  mark_rect(compact ? "mini-audio-only" : "player-audio-only", top_left,
            ImVec2(bottom_right.x, bottom_right.y + space + note_height));
}

}  // namespace kerno

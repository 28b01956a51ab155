#include "widgets/basics.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include <imgui_internal.h>

#include "text/clusters.hpp"
#include "text/layout.hpp"
#include "text/visual.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "widgets/painting.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

float width_of(ImFont* font, float size, const char* begin, const char* end) {
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end).x;
}

const char* next_char(const char* at, const char* end) {
  unsigned int c = 0;
  const int length = ImTextCharFromUtf8(&c, at, end);
  return at + std::max(length, 1);
}

// The longest prefix of [begin, end) that fits `width`, whole characters.
const char* fit_prefix(ImFont* font, float size, const char* begin, const char* end, float width) {
  const char* fits = begin;
  float used = 0.0f;
  ImFontBaked* baked = font->GetFontBaked(size);
  const float scale = size / baked->Size;
  for (const char* at = begin; at < end;) {
    unsigned int c = 0;
    const int length = std::max(ImTextCharFromUtf8(&c, at, end), 1);
    used += baked->GetCharAdvance(static_cast<ImWchar>(c)) * scale;
    if (used > width) break;
    at += length;
    fits = at;
  }
  return fits;
}

// The shaper when `text` needs one; null when the toolkit's font draws it.
TextShaper* shaper_for(std::string_view text) { return needs_shaping(text) ? theme_shaper() : nullptr; }

void paint_shaped(ImDrawList* painter, TextShaper& shaper, const ShapedLine& line, FontFace face, float size,
                  ImVec2 top_left, ImU32 colour) {
  shaper.paint(painter, line, size, ImVec2(top_left.x, top_left.y + baseline_offset(face, size)), colour);
}

// The width of each prefix of a shaped line's text that ends at a cluster's
// start: `widths[b]` for byte offset b (advances summed by cluster, whatever
// their visual order).
void prefix_widths(const ShapedLine& line, size_t bytes, std::vector<float>& widths) {
  widths.assign(bytes + 1, 0.0f);
  for (const ShapedGlyph& glyph : line.glyphs)
    if (glyph.cluster < bytes) widths[glyph.cluster + 1] += glyph.advance;
  for (size_t i = 1; i <= bytes; ++i) widths[i] += widths[i - 1];
}

// The rows of text that needs shaping, as texts: where a layout cut it.
struct ShapedLayout {
  struct Row {
    std::string text;  // with its "…" when cut
    bool right_to_left = false;
  };
  std::vector<Row> rows;
  bool cut = false;
  uint64_t frame = 0;
};

// Lays out text that needs shaping, each row shaped at its paragraph's
// direction; the rows' lines are the shaper's, ready to be drawn.
ShapedLayout lay_out_shaped(TextShaper& shaper, std::string_view text, FontFace face, float size, float width,
                            int rows) {
  // Pieces of the text the layout asks about lie in it: their paragraph is found by where they start.
  const auto direction_at = [text](std::string_view piece) {
    if (piece.data() < text.data() || piece.data() > text.data() + text.size()) return LineDirection::LeftToRight;
    const auto offset = static_cast<size_t>(piece.data() - text.data());
    const size_t start = offset == 0 ? 0 : text.rfind('\n', offset - 1);
    const size_t begin = start == std::string_view::npos || offset == 0 ? 0 : start + 1;
    const std::string_view paragraph = text.substr(begin, std::min(text.find('\n', begin), text.size()) - begin);
    return paragraph_direction(paragraph) == TextDirection::RightToLeft ? LineDirection::RightToLeft
                                                                         : LineDirection::LeftToRight;
  };
  std::string with_ellipsis;
  RowMeasure measure;
  measure.prefixes = [&](std::string_view piece, std::vector<float>& widths) {
    prefix_widths(shaper.line(piece, face, size, direction_at(piece)), piece.size(), widths);
  };
  measure.row = [&](std::string_view row, bool ellipsis) {
    const LineDirection direction = row.empty() ? LineDirection::LeftToRight : direction_at(row);
    if (!ellipsis) return shaper.line(row, face, size, direction).width;
    with_ellipsis.assign(row);
    with_ellipsis += kEllipsis;
    return shaper.line(with_ellipsis, face, size, direction).width;
  };
  const RowLayout laid = lay_out_rows(text, width, rows, measure);
  ShapedLayout layout;
  layout.cut = laid.cut;
  for (const LaidRow& row : laid.rows) {
    std::string row_text(text.substr(row.begin, row.end - row.begin));
    const bool right_to_left = direction_at(text.substr(row.begin)) == LineDirection::RightToLeft;
    if (row.ellipsis) row_text += kEllipsis;
    layout.rows.push_back({std::move(row_text), right_to_left});
  }
  return layout;
}

// The layouts of the frames being drawn, by text, face, size, width and rows:
// a page lays out the same labels frame after frame, and each is cut once.
class ShapedLayouts {
 public:
  const ShapedLayout& get(TextShaper& shaper, std::string_view text, FontFace face, float size, float width,
                          int rows) {
    if (ImGui::GetCurrentContext() && ImGui::GetFrameCount() != toolkit_frame_) {
      toolkit_frame_ = ImGui::GetFrameCount();
      ++frame_;
      if (layouts_.size() > kKeep)
        std::erase_if(layouts_, [&](const auto& entry) { return entry.second.frame + 1 < frame_; });
    }
    key_.assign(text);
    const float numbers[] = {size, width, static_cast<float>(rows), static_cast<float>(face)};
    key_.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    auto found = layouts_.find(key_);
    if (found == layouts_.end())
      found = layouts_.emplace(key_, lay_out_shaped(shaper, text, face, size, width, rows)).first;
    found->second.frame = frame_;
    return found->second;
  }

 private:
  static constexpr size_t kKeep = 2048;
  std::unordered_map<std::string, ShapedLayout> layouts_;  // text, then the numbers' bytes
  std::string key_;
  uint64_t frame_ = 0;
  int toolkit_frame_ = -1;
};

// A shaped layout's rows as a block's; rows of right-to-left paragraphs end at its right edge.
void shaped_rows(TextBlock& block, TextShaper& shaper, std::string_view text, float width, int rows) {
  static ShapedLayouts layouts;
  const ShapedLayout& layout = layouts.get(shaper, text, block.face, block.size, width, rows);
  float widest = 0.0f;
  for (const ShapedLayout::Row& laid : layout.rows) {
    const ShapedLine& shaped = shaper.line(laid.text, block.face, block.size,
                                           laid.right_to_left ? LineDirection::RightToLeft : LineDirection::LeftToRight);
    TextBlock::Row& row = block.rows[static_cast<size_t>(block.row_count++)];
    row.begin = shaped.text.data();
    row.end = shaped.text.data() + shaped.text.size();
    row.shaped = &shaped;
    widest = std::max(widest, shaped.width);
  }
  block.cut = layout.cut;
  block.extent = ImVec2(widest, block.size * static_cast<float>(block.row_count));
  for (int i = 0; i < block.row_count; ++i)
    if (layout.rows[static_cast<size_t>(i)].right_to_left) {
      TextBlock::Row& row = block.rows[static_cast<size_t>(i)];
      row.x = widest - row.shaped->width;
    }
}

// A block placed at the cursor as an item.
void block_item(const TextBlock& block) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(block.extent);
  if (ImGui::IsItemVisible()) paint_text_block(ImGui::GetWindowDrawList(), block, at);
}

struct ButtonLook {
  FontFace face = FontFace::Regular;
  float size = kButtonSize;
  ImU32 text_colour = palette::TEXT;
  ImU32 fill = 0;  // 0: transparent
  float radius = 8.0f;
  ImVec2 min_size{0.0f, 0.0f};
  bool gradient = false;
  bool fixed_size = false;  // exactly `min_size`, whatever the text's width
};

// The hover and press edges of a frameless button.
void paint_button_edge(const Interaction& result, float radius) {
  ImDrawList* painter = ImGui::GetWindowDrawList();
  if (result.held)
    painter->AddRect(result.min, result.max, palette::ACCENT, radius, 0, 1.0f);
  else if (result.hovered)
    painter->AddRect(result.min, result.max, palette::HOVER_OUTLINE, radius, 0, 1.0f);
}

Interaction button(std::string_view text, const ButtonLook& look) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 label = text_size(text, look.size, look.face);
  ImVec2 size(label.x + style.FramePadding.x * 2.0f, label.y + 12.0f);
  size.x = std::max(size.x, look.min_size.x);
  size.y = std::max({size.y, look.min_size.y, kInteractiveHeight});
  if (look.fixed_size) size = look.min_size;
  Interaction result = clickable_area(text, size);
  if (!result.visible) return result;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  if (look.gradient)
    paint_gradient_bar(painter, result.min, result.max, look.radius,
                       result.hovered ? palette::ACCENT_SOFT : palette::ACCENT, palette::ACCENT_BLUE);
  else if (look.fill)
    painter->AddRectFilled(result.min, result.max, look.fill, look.radius);
  paint_button_edge(result, look.radius);
  paint_text(painter, result.centre(), Anchor::CentreCentre, text, look.size, look.text_colour, look.face);
  return result;
}

ButtonLook primary_look() {
  return {.face = FontFace::SemiBold,
          .size = kButtonSize,
          .text_colour = palette::WHITE,
          .fill = 0,
          .radius = 9.0f,
          .min_size = ImVec2(0, 36),
          .gradient = true};
}

}  // namespace

bool rect_visible(ImVec2 min, ImVec2 max) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems || window->Hidden) return false;
  return window->ClipRect.Overlaps(ImRect(min, max));
}

Interaction clickable_area(std::string_view id_text, ImVec2 size) {
  Interaction result;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return result;
  const ImGuiID id = window->GetID(id_text.data(), id_text.data() + id_text.size());
  const ImRect box(window->DC.CursorPos, ImVec2(window->DC.CursorPos.x + size.x, window->DC.CursorPos.y + size.y));
  result.min = box.Min;
  result.max = box.Max;
  ImGui::ItemSize(size);
  if (!ImGui::ItemAdd(box, id)) return result;
  result.visible = rect_visible(box.Min, box.Max);
  result.clicked = ImGui::ButtonBehavior(box, id, &result.hovered, &result.held,
                                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                                             ImGuiButtonFlags_PressedOnClickRelease);
  if (result.clicked && ImGui::GetIO().MouseReleased[ImGuiMouseButton_Right] &&
      !ImGui::GetIO().MouseReleased[ImGuiMouseButton_Left]) {
    result.clicked = false;
    result.secondary_clicked = true;
  }
  // A double click counts when its second press is released, like any click.
  const ImGuiIO& io = ImGui::GetIO();
  result.double_clicked =
      result.clicked && io.MouseReleased[ImGuiMouseButton_Left] && io.MouseClickedLastCount[ImGuiMouseButton_Left] == 2;
  if (result.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return result;
}

TextBlock text_label(std::string_view text, float size, ImU32 colour, float max_width, int max_rows,
                     FontFace face) {
  text = drawable_text(text);
  TextBlock block;
  block.font = theme_font(face, size);
  block.face = face;
  block.size = size;
  block.colour = colour;
  const float width = std::isnan(max_width) ? 10.0f : std::max(max_width, 10.0f);
  const int rows = std::clamp(max_rows, 1, TextBlock::kMaxRows);
  ImFont* font = block.font;
  if (TextShaper* shaper = shaper_for(text)) {
    shaped_rows(block, *shaper, text, width, rows);
    return block;
  }
  const char* at = text.data();
  const char* end = text.data() + text.size();
  float widest = 0.0f;
  while (block.row_count < rows) {
    const char* line_end = std::find(at, end, '\n');
    const char* row_end = line_end;
    if (width_of(font, size, at, line_end) > width) {
      row_end = rows == 1 ? fit_prefix(font, size, at, line_end, width)
                          : font->CalcWordWrapPosition(size, at, line_end, width);
      if (row_end <= at) row_end = next_char(at, line_end);  // always progress
    }
    TextBlock::Row& row = block.rows[static_cast<size_t>(block.row_count++)];
    row.begin = at;
    row.end = row_end;
    // The rest of the text after this row.
    const char* rest = row_end;
    if (rest == line_end && rest < end) ++rest;  // past the line break
    else
      while (rest < line_end && *rest == ' ') ++rest;  // wrapped: spaces vanish at the break
    const bool more = rest < end;
    if (block.row_count == rows && more) {
      // The last row allowed, cut: make room for the ellipsis.
      const float ellipsis = width_of(font, size, kEllipsis.data(), kEllipsis.data() + kEllipsis.size());
      row.end = fit_prefix(font, size, row.begin, row.end, width - ellipsis);
      while (row.end > row.begin && row.end[-1] == ' ') --row.end;
      row.ellipsis = true;
      block.cut = true;
    }
    float row_width = width_of(font, size, row.begin, row.end);
    if (row.ellipsis) row_width += width_of(font, size, kEllipsis.data(), kEllipsis.data() + kEllipsis.size());
    widest = std::max(widest, row_width);
    if (!more) break;
    at = rest;
  }
  block.extent = ImVec2(widest, size * static_cast<float>(block.row_count));
  return block;
}

void paint_text_block(ImDrawList* painter, const TextBlock& block, ImVec2 top_left) {
  paint_text_block(painter, block, top_left, block.colour);
}

void paint_text_block(ImDrawList* painter, const TextBlock& block, ImVec2 top_left, ImU32 colour) {
  for (int i = 0; i < block.row_count; ++i) {
    const TextBlock::Row& row = block.rows[static_cast<size_t>(i)];
    paint_text_row(painter, block, i, ImVec2(top_left.x + row.x, top_left.y + block.size * static_cast<float>(i)),
                   colour);
  }
}

float text_row_width(const TextBlock& block, int index) {
  const TextBlock::Row& row = block.rows[static_cast<size_t>(index)];
  if (row.shaped) return row.shaped->width;
  float width = width_of(block.font, block.size, row.begin, row.end);
  if (row.ellipsis) width += width_of(block.font, block.size, kEllipsis.data(), kEllipsis.data() + kEllipsis.size());
  return width;
}

void paint_text_row(ImDrawList* painter, const TextBlock& block, int index, ImVec2 at, ImU32 colour) {
  const TextBlock::Row& row = block.rows[static_cast<size_t>(index)];
  if (row.shaped) {
    if (TextShaper* shaper = theme_shaper()) paint_shaped(painter, *shaper, *row.shaped, block.face, block.size, at, colour);
    return;
  }
  painter->AddText(block.font, block.size, at, colour, row.begin, row.end);
  if (row.ellipsis) {
    const float x = at.x + width_of(block.font, block.size, row.begin, row.end);
    painter->AddText(block.font, block.size, ImVec2(x, at.y), colour, kEllipsis.data(),
                     kEllipsis.data() + kEllipsis.size());
  }
}

void paint_centred_rows(ImDrawList* painter, const TextBlock& block, ImVec2 top_left, float width) {
  for (int i = 0; i < block.row_count; ++i) {
    const float x = std::round(top_left.x + std::max(0.0f, (width - text_row_width(block, i)) * 0.5f));
    paint_text_row(painter, block, i, ImVec2(x, top_left.y + block.size * static_cast<float>(i)), block.colour);
  }
}

ImVec2 text_size(std::string_view text, float size, FontFace face) {
  text = drawable_text(text);
  if (TextShaper* shaper = shaper_for(text)) return ImVec2(shaper->line(text, face, size).width, size);
  ImFont* font = theme_font(face, size);
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

void paint_text(ImDrawList* painter, ImVec2 at, Anchor anchor, std::string_view text, float size, ImU32 colour,
                FontFace face) {
  text = drawable_text(text);
  TextShaper* shaper = shaper_for(text);
  const ShapedLine* shaped = shaper ? &shaper->line(text, face, size) : nullptr;
  ImFont* font = theme_font(face, size);
  const ImVec2 extent = shaped ? ImVec2(shaped->width, size)
                               : font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  ImVec2 top_left = at;
  switch (anchor) {
    case Anchor::LeftTop:
      break;
    case Anchor::LeftCentre:
      top_left.y -= extent.y * 0.5f;
      break;
    case Anchor::CentreCentre:
      top_left = ImVec2(at.x - extent.x * 0.5f, at.y - extent.y * 0.5f);
      break;
    case Anchor::RightCentre:
      top_left = ImVec2(at.x - extent.x, at.y - extent.y * 0.5f);
      break;
  }
  top_left = ImVec2(std::round(top_left.x), std::round(top_left.y));
  if (shaped)
    paint_shaped(painter, *shaper, *shaped, face, size, top_left, colour);
  else
    painter->AddText(font, size, top_left, colour, text.data(), text.data() + text.size());
}

void label(std::string_view text, float size, ImU32 colour, FontFace face, TextWrap wrap) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  text = drawable_text(text);
  const float wrap_width = wrap == TextWrap::AtWidth ? std::max(ImGui::GetContentRegionAvail().x, 10.0f) : 0.0f;
  if (TextShaper* shaper = shaper_for(text)) {
    if (wrap == TextWrap::AtWidth) {
      wrapped_paragraphs(text, size, colour, wrap_width, face);
      return;
    }
    const ShapedLine& shaped = shaper->line(text, face, size);
    const ImVec2 at = window->DC.CursorPos;
    ImGui::ItemSize(ImVec2(shaped.width, size));
    if (!ImGui::ItemAdd(ImRect(at, ImVec2(at.x + shaped.width, at.y + size)), 0)) return;
    paint_shaped(window->DrawList, *shaper, shaped, face, size, at, colour);
    return;
  }
  ImFont* font = theme_font(face, size);
  const ImVec2 extent =
      font->CalcTextSizeA(size, FLT_MAX, wrap_width, text.data(), text.data() + text.size());
  const ImVec2 at = window->DC.CursorPos;
  ImGui::ItemSize(extent);
  if (!ImGui::ItemAdd(ImRect(at, ImVec2(at.x + extent.x, at.y + extent.y)), 0)) return;
  window->DrawList->AddText(font, size, at, colour, text.data(), text.data() + text.size(), wrap_width);
}

void centred_label(std::string_view text, float size, ImU32 colour, FontFace face, TextWrap wrap) {
  if (wrap == TextWrap::None) {
    centre_next(text_size(text, size, face).x);
    label(text, size, colour, face);
    return;
  }
  const float width = std::max(ImGui::GetContentRegionAvail().x, 10.0f);
  const TextBlock block = text_label(text, size, colour, width, TextBlock::kMaxRows, face);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(width, block.extent.y));
  paint_centred_rows(ImGui::GetWindowDrawList(), block, at, width);
}

void centre_next(float width) {
  const float available = ImGui::GetContentRegionAvail().x;
  if (available > width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::round((available - width) * 0.5f));
}

void wrapped_paragraphs(std::string_view text, float size, ImU32 colour, float width, FontFace face) {
  text = drawable_text(text);
  if (!needs_shaping(text)) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    push_font(face, size);
    StyleColors colours;
    colours.set(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    colours.pop();
    pop_font();
    ImGui::PopTextWrapPos();
    return;
  }
  // Paragraph under paragraph, as the lines of one text.
  ImGui::BeginGroup();
  StyleVars vars;
  vars.set(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
  for (size_t at = 0; at <= text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    block_item(text_label(text.substr(at, end - at), size, colour, width, TextBlock::kMaxRows, face));
    at = end + 1;
  }
  vars.pop();
  ImGui::EndGroup();
}

Interaction primary_button(std::string_view text) { return button(text, primary_look()); }

void spinner(float size, ImU32 colour) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size, size));
  paint_spinner(ImGui::GetWindowDrawList(), ImVec2(at.x + size * 0.5f, at.y + size * 0.5f), size, colour);
}

float button_width(std::string_view text, FontFace face) {
  return text_size(text, kButtonSize, face).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

Interaction secondary_button(std::string_view text) {
  return button(text, {FontFace::Regular, kButtonSize, palette::TEXT, palette::SURFACE_RAISED, 9.0f, ImVec2(0, 36)});
}

Interaction icon_button(std::string_view icon, std::string_view tooltip) {
  // Square whatever the glyph: rows of icon buttons line up to the pixel.
  Interaction result =
      button(icon, {.face = FontFace::Regular,
                    .size = 15.0f,
                    .text_colour = palette::TEXT_SOFT,
                    .fill = 0,
                    .radius = 8.0f,
                    .min_size = ImVec2(32, 32),
                    .gradient = false,
                    .fixed_size = true});
  if (result.hovered && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) kerno::tooltip(tooltip);
  return result;
}

namespace {

// The edge around the toolkit's box or circle while `draw` lays it out.
template <class Draw>
bool with_control_edge(Draw&& draw) {
  StyleVars vars;
  vars.set(ImGuiStyleVar_FrameBorderSize, 1.5f);
  StyleColors colours;
  colours.set(ImGuiCol_Border, palette::CONTROL_EDGE);
  return draw();
}

}  // namespace

// A check box's square and a radio circle are as tall as their label and
// 2 px more on each side, not as tall as a field.
constexpr float kControlPadding = 2.0f;

bool check_box(const char* text, bool& value) {
  return with_control_edge([&] {
    StyleVars vars;
    // A square this small would be a circle with the theme's rounding.
    vars.set(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, kControlPadding))
        .set(ImGuiStyleVar_FrameRounding, 4.0f);
    return ImGui::Checkbox(text, &value);
  });
}

bool radio_button(const char* text, bool active) {
  return with_control_edge([&] {
    StyleVars vars;
    vars.set(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, kControlPadding));
    return ImGui::RadioButton(text, active);
  });
}

float radio_label_offset() {
  return ImGui::GetFontSize() + 2.0f * kControlPadding + ImGui::GetStyle().ItemInnerSpacing.x;
}

Interaction icon_button(LineIcon icon, std::string_view tooltip) {
  Interaction result = clickable_area(tooltip, ImVec2(32.0f, 32.0f));
  if (result.visible) {
    paint_button_edge(result, 8.0f);
    paint_line_icon(ImGui::GetWindowDrawList(), icon, result.centre(), 18.0f, palette::TEXT_SOFT);
  }
  if (result.hovered && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) kerno::tooltip(tooltip);
  return result;
}

namespace {

// Where a tooltip of `size` stands: at the pointer's x, under the control
// or, where the window ends, above it.
ImVec2 tooltip_place(const ImRect& control, ImVec2 size) {
  constexpr float kGap = 6.0f;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 low(viewport->Pos.x + viewport->Size.x - size.x, viewport->Pos.y + viewport->Size.y - size.y);
  ImVec2 place(ImGui::GetIO().MousePos.x, control.Max.y + kGap);
  if (!ImGui::IsMousePosValid() || place.x < control.Min.x || place.x > control.Max.x) place.x = control.Min.x;
  if (place.y > low.y) place.y = control.Min.y - kGap - size.y;
  return ImVec2(std::clamp(place.x, viewport->Pos.x, std::max(low.x, viewport->Pos.x)),
                std::clamp(place.y, viewport->Pos.y, std::max(low.y, viewport->Pos.y)));
}

}  // namespace

void tooltip(std::string_view text, float wrap_width) {
  const ImRect control(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  const bool shaped = needs_shaping(text);
  const float text_width = wrap_width > 0.0f ? wrap_width - kWindowPadding.x : -1.0f;
  const ImVec2 text_extent =
      shaped ? text_label(text, ImGui::GetFontSize(), 0, text_width > 0.0f ? text_width : FLT_MAX, TextBlock::kMaxRows)
                   .extent
             : ImGui::CalcTextSize(text.data(), text.data() + text.size(), false, text_width);
  ImGui::SetNextWindowPos(tooltip_place(control, ImVec2(text_extent.x + 2.0f * kWindowPadding.x,
                                                        text_extent.y + 2.0f * kWindowPadding.y)));
  StyleVars vars;
  vars.set(ImGuiStyleVar_WindowPadding, kWindowPadding);
  // As SetTooltip: the last tooltip asked for in the frame is the one shown.
  const bool open = ImGui::BeginTooltipEx(ImGuiTooltipFlags_OverridePrevious, ImGuiWindowFlags_None);
  vars.pop();
  if (!open) return;
  if (shaped) {
    const float width = wrap_width > 0.0f ? wrap_width - ImGui::GetCursorPosX() : FLT_MAX;
    block_item(text_label(text, ImGui::GetFontSize(), ImGui::GetColorU32(ImGuiCol_Text), width, TextBlock::kMaxRows));
    ImGui::EndTooltip();
    return;
  }
  if (wrap_width > 0.0f) ImGui::PushTextWrapPos(wrap_width);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (wrap_width > 0.0f) ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

bool begin_menu_popup(const char* id) {
  // The spacing stays for the entries; the margins are taken when the popup
  // begins. The spacing is pushed here and popped by end_menu_popup, so no
  // scoped push can hold it.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, kItemSpacing);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, kWindowPadding);
  const bool open = ImGui::BeginPopup(id);
  ImGui::PopStyleVar(open ? 1 : 2);
  if (open) {
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    mark_rect(std::string("menu-") + id, window->Pos,
              ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y));
    // The toolkit closes a menu on a click outside it; Escape closes it too.
    if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) ImGui::CloseCurrentPopup();
  }
  return open;
}

void end_menu_popup() {
  ImGui::EndPopup();
  ImGui::PopStyleVar();
}

void gap(float amount) {
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + amount);
  // Only items grow a window's content: a gap that ends a window or a child
  // counts as its bottom room too.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->DC.CursorMaxPos.y = std::max(window->DC.CursorMaxPos.y, window->DC.CursorPos.y);
}

void form_label(std::string_view text) { label(text, 13.0f, palette::TEXT_SOFT); }

void sidebar_heading(std::string_view text) {
  gap(2.0f);
  label(text, 11.0f, palette::TEXT_DIM, FontFace::SemiBold);
  gap(2.0f);
}

}  // namespace kerno

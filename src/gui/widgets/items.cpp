/*
 * Paints catalogue items as list rows and poster cards through ImGui's draw list, together with
 * the image tile they share. poster_image asks the loader for a texture only when its box is
 * visible. Without a texture it paints a colour picked by name_hash, with the name's initials;
 * with one it fits the image either whole (Contain) or cropped (Cover). item_row, item_card and
 * continue_card each claim a box through clickable_area and return early when it is clipped. They
 * keep their texts inside fixed places, and either turn the frame's clicks into an ItemAction or
 * hand back the Interaction for the caller to read.
 */
#include "widgets/items.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/browse_rules.hpp"
#include "catalog/search.hpp"
#include "text/clusters.hpp"
#include "text/initials.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/textures.hpp"
#include "widgets/painting.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {

// The switch names each kind; a value outside them falls through to the Live icon.
std::string_view kind_icon(ItemKind kind) {
  switch (kind) {
    case ItemKind::Live: return "📺"_ui;
    case ItemKind::Movie: return "🎬"_ui;
    case ItemKind::Series: return "🎞"_ui;
  }
  return "📺"_ui;
}

namespace {

// The play triangle sits a little right of the disc's centre to look centred.
enum class GlyphPlace : uint8_t { Centre, NudgedRight };

void paint_hover_play(ImDrawList* painter, ImVec2 min, ImVec2 max, int shade, float disc, float glyph_size,
                      std::string_view glyph, GlyphPlace place) {
  // Darkens the poster with black at alpha `shade`, then adds an accent disc with the glyph in
  // white and a 2-pixel accent outline inset by 1 so it stays inside.
  painter->AddRectFilled(min, max, IM_COL32(0, 0, 0, shade), 10.0f);
  const ImVec2 centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  painter->AddCircleFilled(centre, disc, palette::ACCENT);
  const float nudge = place == GlyphPlace::NudgedRight ? 2.0f : 0.0f;
  paint_text(painter, ImVec2(centre.x + nudge, centre.y), Anchor::CentreCentre, glyph, glyph_size, palette::WHITE);
  painter->AddRect(ImVec2(min.x + 1.0f, min.y + 1.0f), ImVec2(max.x - 1.0f, max.y - 1.0f), palette::ACCENT, 10.0f, 0,
                   2.0f);
}

constexpr std::string_view kPlay = "▶"_ui;
constexpr std::string_view kInfo = "ℹ"_ui;

}  // namespace

std::uint32_t name_hash(std::string_view name) {
  // Of the part that may be drawn: a name of any length costs the same.
  name = name.substr(0, std::min(name.size(), kMaxDrawnBytes));
  // FNV-1a's offset basis and prime: each byte is xored in and then multiplied, wrapping modulo
  // 2^32 as unsigned arithmetic does.
  std::uint32_t hash = 2166136261u;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

// 32% of the height, held to 11..42; e.g. 56 gives 17.92, 20 gives 11 and 150 gives 42.
float initials_size(float height) { return std::min(std::max(0.32f * height, 11.0f), 42.0f); }

void poster_image(ImageLoader& images, ImVec2 min, ImVec2 max, std::string_view address, std::string_view name,
                  float radius, ImageFit fit) {
  // Returning before images.get keeps an off-screen tile from asking the loader for anything.
  if (!rect_visible(min, max)) return;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  TextureHandle texture = images.get(address);
  const float width = max.x - min.x;
  const float height = max.y - min.y;
  if (!texture) {
    painter->AddRectFilled(min, max, placeholder_colour(name), radius);
    // Initials are a provider's letters, marks and all: they stay on the tile.
    const ImVec4 tile(min.x, min.y, max.x, max.y);
    paint_text(painter, ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f), Anchor::CentreCentre,
               poster_initials(name), initials_size(height), IM_COL32(234, 234, 234, 210), FontFace::Regular, &tile);
    return;
  }
  const float tw = static_cast<float>(texture->width);
  const float th = static_cast<float>(texture->height);
  if (fit == ImageFit::Contain) {
    painter->AddRectFilled(min, max, palette::SURFACE_RAISED, radius);
    // The padding is 12% of the height and at least 3, e.g. 4.8 for a height of 40.
    const float pad = std::max(0.12f * height, 3.0f);
    const ImVec2 inner_min(min.x + pad, min.y + pad);
    const ImVec2 inner_max(max.x - pad, max.y - pad);
    float sx = (inner_max.x - inner_min.x) / tw;
    float sy = (inner_max.y - inner_min.y) / th;
    // A scale that came out NaN takes the other one's value, so the std::min below compares two
    // real scales.
    if (std::isnan(sx)) sx = sy;
    if (std::isnan(sy)) sy = sx;
    // The smaller scale keeps the whole image inside; e.g. a 100×50 texture in a 40×40 inner box
    // gives sx 0.4 and sy 0.8, so it is drawn 40×20 and centred.
    const float s = std::min(sx, sy);
    const ImVec2 size(tw * s, th * s);
    const ImVec2 centre((inner_min.x + inner_max.x) * 0.5f, (inner_min.y + inner_max.y) * 0.5f);
    painter->AddImage(texture_id(*texture), ImVec2(centre.x - size.x / 2, centre.y - size.y / 2),
                      ImVec2(centre.x + size.x / 2, centre.y + size.y / 2));
    return;
  }
  // Cover compares the texture's aspect with the box's; max(...,1) keeps a zero height from
  // dividing.
  const float a = tw / std::max(th, 1.0f);
  const float b = width / std::max(height, 1.0f);
  ImVec2 uv0(0.0f, 0.0f), uv1(1.0f, 1.0f);
  // A wider image keeps the middle fraction t of its width; e.g. 200×100 (a=2) in a 100×150 box
  // (b≈0.667) gives t≈0.333, so u runs 0.333..0.667. A taller image is cropped in v the same way.
  if (a > b) {
    const float t = b / a;
    uv0.x = (1.0f - t) / 2.0f;
    uv1.x = (1.0f + t) / 2.0f;
  } else {
    const float t = a / b;
    uv0.y = (1.0f - t) / 2.0f;
    uv1.y = (1.0f + t) / 2.0f;
  }
  painter->AddImageRounded(texture_id(*texture), min, max, uv0, uv1, IM_COL32_WHITE, radius);
}

ItemAction item_row(ImageLoader& images, const Item& item, const RowState& state) {
  const bool favorite = state.favorite;
  Interaction area = clickable_area("item-row", ImVec2(ImGui::GetContentRegionAvail().x, 56.0f));
  // A clipped row draws nothing, does not begin its menu and returns None.
  if (!area.visible) return ItemAction::None;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  if (state.selected)
    painter->AddRectFilled(area.min, area.max, palette::ACCENT_TINT, 10.0f);
  else if (area.hovered)
    painter->AddRectFilled(area.min, area.max, palette::SURFACE, 10.0f);
  const float cy = area.centre().y;
  // Every x offset and width of the row comes from channel_row_layout for the row's width.
  const ChannelRowLayout& layout = channel_row_layout(area.width());
  // Only positive numbers are drawn, right-aligned at layout.number_right.
  if (item.number() > 0) {
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, item.number());
    paint_text(painter, ImVec2(area.min.x + layout.number_right, cy), Anchor::RightCentre,
               std::string_view(digits, end - digits), 12.0f, palette::TEXT_DIM);
  }
  poster_image(images, ImVec2(area.min.x + layout.logo_left, area.min.y + layout.logo_top),
               ImVec2(area.min.x + layout.logo_right, area.min.y + layout.logo_bottom), item.logo(), item.name(), 6.0f,
               ImageFit::Contain);
  const float x = area.min.x + layout.name_left;
  const float w = layout.name_width(area.width());
  const TextBlock name = text_label(item.name(), 14.5f, palette::TEXT, w, row_limit::kLine);
  // Both lines are bounded to the name column over the row's full height, so neither paints into
  // the star or the logo.
  const ImVec2 place_min(x, area.min.y), place_max(x + w, area.max.y);
  // With two lines the name starts 18 above the centre and the group 3 below it; with one line the
  // name is centred by its own height.
  if (state.lines == RowLines::NameAndGroup) {
    paint_text_block(painter, name, ImVec2(x, cy - 18.0f), place_min, place_max);
    paint_text_block(painter, text_label(item.group(), 12.0f, palette::TEXT_DIM, w, row_limit::kLine),
                     ImVec2(x, cy + 3.0f), place_min, place_max);
  } else {
    paint_text_block(painter, name, ImVec2(x, cy - name.extent.y / 2.0f), place_min, place_max);
  }

  const ImVec2 star(area.max.x - layout.star_centre, cy);
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  // The star is "hot" when the pointer position is valid and within 15 pixels of its centre on
  // both axes, a 30×30 square.
  const bool hot = ImGui::IsMousePosValid(&mouse) && std::fabs(mouse.x - star.x) <= 15.0f &&
                   std::fabs(mouse.y - star.y) <= 15.0f;
  // The star shows on hover or for a favourite: filled for a favourite, in the star colour when
  // favourite or hot.
  if (area.hovered || favorite)
    paint_star(painter, star, 8.5f, favorite ? StarFill::Filled : StarFill::Outline,
               favorite || hot ? palette::STAR : palette::TEXT_DIM);

  ItemAction action = ItemAction::None;
  // A double click plays; a single click on the star toggles the favourite, and elsewhere selects.
  if (area.double_clicked)
    action = ItemAction::Play;
  else if (area.clicked)
    action = hot ? ItemAction::ToggleFavorite : ItemAction::Select;
  if (hot && area.hovered && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip))
    tooltip(favorite ? "Remove from favorites" : "Add to favorites");

  // The popup ID is resolved in the row's ID scope, so each row gets its own menu under the
  // caller's PushID.
  if (area.secondary_clicked) ImGui::OpenPopup("item-menu");
  if (begin_menu_popup("item-menu")) {
    // Menu choices are assigned after the click handling, so a choice made in the menu replaces
    // any action set above.
    if (ImGui::MenuItem("▶  Watch"_ui.data())) action = ItemAction::Play;
    mark_item("menu-play");
    if (ImGui::MenuItem((favorite ? "☆  Remove from favorites"_ui : "★  Add to favorites"_ui).data()))
      action = ItemAction::ToggleFavorite;
    mark_item("menu-favorite");
    if (ImGui::MenuItem("📋  Copy stream link"_ui.data())) action = ItemAction::CopyLink;
    mark_item("menu-copy");
    end_menu_popup();
  }
  return action;
}

Interaction item_card(ImageLoader& images, const Item& item, float width, bool favorite) {
  // The poster is 1.5 times the width, with 46 below it for two text rows; e.g. a width of 160
  // gives a 240 poster and a 286 card.
  Interaction area = clickable_area("item-card", ImVec2(width, 1.5f * width + 46.0f));
  if (!area.visible) return area;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const ImVec2 poster_max(area.min.x + width, area.min.y + 1.5f * width);
  poster_image(images, area.min, poster_max, item.logo(), item.name(), 10.0f, ImageFit::Cover);
  // Items without a stream URL show the info glyph centred; the others show the play glyph nudged
  // right.
  if (area.hovered)
    paint_hover_play(painter, area.min, poster_max, 90, 24.0f, 18.0f, item.url().empty() ? kInfo : kPlay,
                     item.url().empty() ? GlyphPlace::Centre : GlyphPlace::NudgedRight);
  // The catalogue's reading of a rating, so a badge shows exactly when the
  // item counts as rated elsewhere.
  if (const float rating = rating_key(item); rating > 0) {
    const ImVec2 badge(area.min.x + 8.0f, area.min.y + 8.0f);
    painter->AddRectFilled(badge, ImVec2(badge.x + 52.0f, badge.y + 22.0f), IM_COL32(0, 0, 0, 170), 6.0f);
    char text[48];
    // snprintf returns the length it wanted or a negative value, so the length is clamped to 0..47
    // to keep the view within the bytes written.
    const int length = std::snprintf(text, sizeof text, "%s %.1f", "★"_ui.data(), static_cast<double>(rating));
    paint_text(painter, ImVec2(badge.x + 26.0f, badge.y + 11.0f), Anchor::CentreCentre,
               std::string_view(text, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof text) - 1))),
               12.0f, palette::STAR);
  }
  if (favorite) {
    // The favourite mark is a dark disc 18 in from the poster's top-right corner.
    const ImVec2 centre(area.min.x + width - 18.0f, area.min.y + 18.0f);
    painter->AddCircleFilled(centre, 13.0f, IM_COL32(0, 0, 0, 170));
    paint_star(painter, centre, 7.5f, StarFill::Filled, palette::STAR);
  }
  const ImVec2 place_min(area.min.x, poster_max.y), place_max(area.max.x, area.max.y);
  paint_text_block(
      painter,
      text_label(item.name(), 14.0f, area.hovered ? palette::WHITE : palette::TEXT, width - 2.0f, row_limit::kLine),
      ImVec2(area.min.x + 2.0f, poster_max.y + 8.0f), place_min, place_max);
  // The second line shows the year, or the group when the year is empty.
  paint_text_block(painter,
                   text_label(item.year().empty() ? item.group() : item.year(), 12.0f, palette::TEXT_DIM, width - 2.0f,
                              row_limit::kLine),
                   ImVec2(area.min.x + 2.0f, poster_max.y + 27.0f), place_min, place_max);
  // The full name goes in the tooltip because the title is cut to one row.
  if (area.hovered && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip))
    tooltip(item.name());
  return area;
}

Interaction continue_card(ImageLoader& images, const Item& item, std::string_view subtitle) {
  // A fixed 200×158: a 112-high poster, then the name at 120 and the subtitle at 139.
  Interaction area = clickable_area("continue-card", ImVec2(200.0f, 158.0f));
  if (!area.visible) return area;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const ImVec2 poster_max(area.min.x + 200.0f, area.min.y + 112.0f);
  // Live items' logos are shown whole; other items' posters are cropped to fill.
  poster_image(images, area.min, poster_max, item.logo(), item.name(), 10.0f,
               item.kind() == ItemKind::Live ? ImageFit::Contain : ImageFit::Cover);
  if (area.hovered) paint_hover_play(painter, area.min, poster_max, 80, 20.0f, 15.0f, kPlay, GlyphPlace::NudgedRight);
  const ImVec2 place_min(area.min.x, poster_max.y), place_max(area.max.x, area.max.y);
  paint_text_block(painter, text_label(item.name(), 14.0f, palette::TEXT, 198.0f, row_limit::kLine),
                   ImVec2(area.min.x + 2.0f, area.min.y + 120.0f), place_min, place_max);
  paint_text_block(painter, text_label(subtitle, 12.0f, palette::TEXT_DIM, 198.0f, row_limit::kLine),
                   ImVec2(area.min.x + 2.0f, area.min.y + 139.0f), place_min, place_max);
  return area;
}

}  // namespace kerno

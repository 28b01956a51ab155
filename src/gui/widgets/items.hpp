#pragma once
// Catalogue items as rows and cards. Until its image is ready a coloured box
// with the initials stands in; what is out of view asks the loader for nothing.

#include <cstdint>
#include <string_view>

#include <imgui.h>

#include "app/app_types.hpp"
#include "images/image_loader.hpp"
#include "model/records.hpp"
#include "widgets/basics.hpp"

namespace kerno {

std::string_view kind_icon(ItemKind kind);

inline constexpr ImU32 POSTER_PALETTE[8] = {
    IM_COL32(78, 36, 150, 255), IM_COL32(120, 30, 140, 255), IM_COL32(52, 44, 130, 255),
    IM_COL32(140, 36, 110, 255), IM_COL32(60, 70, 150, 255),  IM_COL32(98, 40, 120, 255),
    IM_COL32(36, 90, 130, 255),  IM_COL32(130, 50, 160, 255),
};
// 32-bit FNV-1a of the name's bytes; its low three bits pick the placeholder colour.
std::uint32_t name_hash(std::string_view name);
inline ImU32 placeholder_colour(std::string_view name) { return POSTER_PALETTE[name_hash(name) & 7u]; }
float initials_size(float height);

// Contain: the whole image on a backdrop (logos); Cover: cut to fill (posters).
enum class ImageFit : bool { Cover, Contain };
void poster_image(ImageLoader& images, ImVec2 min, ImVec2 max, std::string_view address, std::string_view name,
                  float radius, ImageFit fit);

// A list row 56 high: number, logo, name (and group), favourite star and a
// context menu.
enum class RowLines : uint8_t { NameOnly, NameAndGroup };
struct RowState {
  bool selected = false;
  bool favorite = false;
  RowLines lines = RowLines::NameOnly;
};
ItemAction item_row(ImageLoader& images, const Item& item, const RowState& state);
// A poster card `width` wide, with rating badge, favourite mark, title and year.
Interaction item_card(ImageLoader& images, const Item& item, float width, bool favorite);
// A card of "Continue watching", 200 × 158.
Interaction continue_card(ImageLoader& images, const Item& item, std::string_view subtitle);

}  // namespace kerno

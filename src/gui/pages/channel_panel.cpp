// The Live TV page's channel panel.

#include <algorithm>
#include <chrono>
#include <string>

#include "app/browse_rules.hpp"
#include "app/item_actions.hpp"
#include "pages/browse_parts.hpp"
#include "pages/browse_widgets.hpp"
#include "pages/page_parts.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "util/test_report.hpp"
#include "widgets/items.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

// For end-to-end tests; the report writes it when it changes.
void test_report_guide(const std::string& title) { test_report::state("guide", title); }

// The area is laid out and checked for hover and clicks even when off screen. The fill, the hover
// outline and the centred text are painted only while it is visible.
Interaction panel_button(std::string_view id, std::string_view text, ImVec2 size, float text_size, ImU32 text_colour,
                         ImU32 fill, float radius) {
  Interaction area = clickable_area(id, size);
  if (!area.visible) return area;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->AddRectFilled(area.min, area.max, fill, radius);
  if (area.hovered) painter->AddRect(area.min, area.max, palette::HOVER_OUTLINE, radius, 0, 1.0f);
  paint_text(painter, area.centre(), Anchor::CentreCentre, text, text_size, text_colour);
  return area;
}

// The active playlist's favourite state picks both the star label and its colour. Example: width
// 300 gives half = (300 − 8) / 2 = 146. If the wider label plus 16 px fits in 146, the two
// 146-wide buttons share a row. Otherwise each button takes the full width and they stack.
void channel_actions(const App& app, const Item& item, float width, Intents& intents) {
  const bool favourite = is_favorite_of_active(app, item);
  const std::string_view star_text = favourite ? "★  Favorite"_ui : "☆  Add to favorites"_ui;
  const std::string_view copy_text = "📋  Copy link"_ui;
  // Side by side while both texts fit their half; one above the other in a narrow panel.
  const float half = std::max((width - 8.0f) / 2.0f, 1.0f);
  const float widest = std::max(text_size(star_text, 14.0f).x, text_size(copy_text, 14.0f).x) + 16.0f;
  const bool side_by_side = widest <= half;
  const ImVec2 size(side_by_side ? half : std::max(width, 1.0f), 34.0f);
  const Interaction star = panel_button("favourite", star_text, size, 14.0f, favourite ? palette::STAR : palette::TEXT,
                                        palette::SURFACE_RAISED, 8.0f);
  // The mark is attached to the star before SameLine, so it names the star's rectangle and not the
  // copy button's.
  mark_item("channel-favourite");
  if (side_by_side) ImGui::SameLine(0.0f, 8.0f);
  const Interaction copy =
      panel_button("copy-link", copy_text, size, 14.0f, palette::TEXT, palette::SURFACE_RAISED, 8.0f);
  mark_item("copy-link");
  // The copy button's own hover and ImGui's tooltip delay must both hold before the hint shows.
  if (copy.hovered && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip))
    tooltip("Copy the stream address, e.g. to paste into another player");
  // Intents are pushed only after both buttons are drawn, so a click never changes this frame's
  // layout.
  if (star.clicked) intents.push(ask::OnItem{item, ItemAction::ToggleFavorite});
  if (copy.clicked) intents.push(ask::OnItem{item, ItemAction::CopyLink});
}

// The logo box is half as tall as it is wide (320 wide gives 160 high). Contain fit keeps the
// whole logo inside it.
void channel_header(const App& app, ImageLoader& images, const Item& item, float width, Intents& intents) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(width, width / 2.0f));
  poster_image(images, at, ImVec2(at.x + width, at.y + width / 2.0f), item.logo(), item.name(), 12.0f, ImageFit::Contain);
  gap(10.0f);
  wrapped_text(item.name(), 19.0f, palette::TEXT, width, row_limit::kTitle, bold_family());
  // The channel number and the group name are joined by a separator on one muted line.
  const std::string line = "Channel " + std::to_string(item.number()) + "  \xC2\xB7  " + std::string(item.group());
  wrapped_text(line, 13.0f, palette::TEXT_MUTED, width, row_limit::kLine);
  gap(10.0f);
  const Interaction watch = panel_button("watch-now", "▶   Watch now"_ui, ImVec2(width, 40.0f), 15.0f,
                                         palette::WHITE, palette::ACCENT, 10.0f);
  mark_item("watch-now");
  gap(4.0f);
  channel_actions(app, item, width, intents);
  // The play request is pushed last, after the favourite and copy buttons have been laid out
  // beneath it.
  if (watch.clicked) intents.push(ask::OnItem{item, ItemAction::Play});
}

// A badge on the first row says whether the entry is on now or next, with its times beside it. The
// title follows, then a progress bar and minutes left (only while on now), an optional
// description, and the later entries.
void guide_listing_view(const GuideListing& listing, int64_t now, float width, Intents& intents) {
  const ImVec2 row = ImGui::GetCursorScreenPos();
  const std::string_view badge = listing.on_now ? "ON NOW" : "NEXT";
  const ImVec2 badge_size = text_size(badge, 11.0f, bold_family());
  ImGui::Dummy(ImVec2(width, 16.0f));
  ImDrawList* painter = ImGui::GetWindowDrawList();
  paint_text(painter, ImVec2(row.x, row.y + 8.0f), Anchor::LeftCentre, badge, 11.0f,
             listing.on_now ? palette::SUCCESS : palette::ACCENT_SOFT, bold_family());
  // The times start 8 px after the badge's measured width, centred on the same 8 px midline of the
  // 16 px row.
  paint_text(painter, ImVec2(row.x + badge_size.x + 8.0f, row.y + 8.0f), Anchor::LeftCentre, listing.times, 12.0f,
             palette::TEXT_MUTED);

  wrapped_text(listing.title, 15.0f, palette::TEXT, width, row_limit::kTitle, bold_family());
  if (listing.on_now) {
    gap(2.0f);
    const ImVec2 bar = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(width, 5.0f));
    painter->AddRectFilled(bar, ImVec2(bar.x + width, bar.y + 5.0f), palette::SURFACE_RAISED, 3.0f);
    // The filled part is width × progress: 300 px at 0.25 fills 75 px. With zero progress only the
    // track is drawn.
    if (listing.progress > 0.0f)
      painter->AddRectFilled(bar, ImVec2(bar.x + width * listing.progress, bar.y + 5.0f), palette::ACCENT, 3.0f);
    wrapped_text(minutes_left_text(listing.minutes_left), 12.0f, palette::TEXT_DIM, width, row_limit::kLine);
  }
  // Look again as the entry ends or starts, and within half a minute while
  // it is on (the bar and the minutes move on).
  const int64_t until_change = listing.changes_at - now;
  // Example: an entry on now that ends in 600 s is clamped to 30 s. A next entry that starts in 45
  // s waits 45 s. A change time already past gives the 1 s floor.
  intents.push(ask::FrameWithin{std::chrono::seconds(std::clamp<int64_t>(until_change, 1, listing.on_now ? 30 : 60))});
  if (!listing.description.empty()) {
    gap(2.0f);
    wrapped_text(listing.description, 13.0f, palette::TEXT_MUTED, width, row_limit::kGuideDescription);
  }
  if (listing.later.empty()) return;
  gap(8.0f);
  wrapped_text("LATER", 11.0f, palette::TEXT_DIM, width, row_limit::kLine, bold_family());
  for (const GuideLater& later : listing.later) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(width, 20.0f));
    // The Dummy still reserves the row's height while it is clipped, so the scroll extent stays
    // right even though nothing is painted.
    if (!ImGui::IsItemVisible()) continue;
    // The clock takes its text width plus 10 px. The one-row title gets the rest of the width and
    // is centred on the row's 10 px midline.
    const float clock_width = text_size(later.clock, 13.0f).x + 10.0f;
    paint_text(painter, ImVec2(at.x, at.y + 10.0f), Anchor::LeftCentre, later.clock, 13.0f, palette::ACCENT_SOFT);
    const TextBlock title = text_label(later.title, 13.5f, palette::TEXT_SOFT, width - clock_width, row_limit::kLine);
    paint_text_block(painter, title, ImVec2(at.x + clock_width, at.y + 10.0f - title.extent.y / 2.0f));
  }
}

// Shows one of five outcomes. No guide exists without a stream id and an Xtream account. A spinner
// shows while the entry is absent or loading. A failure message shows on error. A note shows when
// the loaded entries give no listing. Otherwise the listing is drawn.
void tv_guide_section(const App& app, const Item& item, float width, Intents& intents) {
  wrapped_text("TV GUIDE", 11.0f, palette::TEXT_DIM, width, row_limit::kLine, bold_family());
  gap(4.0f);
  if (!item.stream_id() || !app.current_xtream_account()) {
    wrapped_text("This playlist doesn't include a TV guide.", kBodySize, palette::TEXT_MUTED, width);
    return;
  }
  const auto found = app.epg.find(*item.stream_id());
  // A missing entry is treated as loading, because channel_panel asks for the guide before this
  // section is drawn.
  if (found == app.epg.end() || std::holds_alternative<DetailLoading>(found->second.state)) {
    spinner(14.0f, palette::ACCENT_SOFT);
    ImGui::SameLine(0.0f, 8.0f);
    // The 22 px taken off is the 14 px spinner plus its 8 px gap.
    wrapped_text("Loading what's on\xE2\x80\xA6", kBodySize, palette::TEXT_MUTED, width - 22.0f, row_limit::kLine);
    intents.push(ask::FrameWithin{std::chrono::milliseconds(100)});  // the spinner turns
    return;
  }
  if (std::holds_alternative<DetailFailed>(found->second.state)) {
    wrapped_text("The TV guide isn't available right now.", kBodySize, palette::TEXT_MUTED, width);
    return;
  }
  // The same `now` goes to guide_listing and to the view, so the chosen entry and the redraw
  // countdown agree.
  const int64_t now = app.env().clock->unix_seconds();
  const std::optional<GuideListing> listing =
      guide_listing(std::get<std::vector<EpgEntry>>(found->second.state), now);
  if (!listing) {
    wrapped_text("No guide information for this channel.", kBodySize, palette::TEXT_MUTED, width);
    return;
  }
  test_report_guide(listing->title);
  guide_listing_view(*listing, now, width, intents);
}

void no_channel_hint() {
  page_card([](float width) {
    wrapped_text("📺"_ui, 30.0f, palette::TEXT_DIM, width, row_limit::kLine);
    gap(4.0f);
    wrapped_text("Pick a channel", 16.0f, palette::TEXT, width, row_limit::kLine, bold_family());
    wrapped_text("Click a channel to see what's on. Double-click, or press Enter, to watch it.", kBodySize,
                 palette::TEXT_MUTED, width);
    gap(6.0f);
    wrapped_text("Tip: use the Up and Down keys to move through the list.", 12.0f, palette::TEXT_DIM, width);
  });
}

}  // namespace

// With no selection, or a selected index at or past the end of the live list, the hint card is
// drawn instead.
void channel_panel(const App& app, ImageLoader& images, const Catalog& catalog, Intents& intents) {
  const SectionViewState& view = app.section_view(ItemKind::Live);
  if (!view.selected || *view.selected >= catalog.live.items.size()) {
    no_channel_hint();
    return;
  }
  const Item& item = catalog.live.items[*view.selected];
  // A guide request is pushed on every frame that a channel with a stream id is selected, before
  // anything is drawn.
  if (item.stream_id()) intents.push(ask::FetchGuide{*item.stream_id()});
  if (ImGui::BeginChild("channel-details", ImVec2(0.0f, 0.0f))) {
    StyleVars vars;
    vars.set(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 4.0f));
    // Scoping IDs by the item key keeps the button IDs (watch-now, favourite, copy-link) distinct
    // per channel. Hover and press state therefore do not carry over to another channel.
    ImGui::PushID(item.key().data(), item.key().data() + item.key().size());
    page_card([&](float width) { channel_header(app, images, item, width, intents); });
    gap(12.0f);
    page_card([&](float width) { tv_guide_section(app, item, width, intents); });
    ImGui::PopID();
    room_under_page_cover();
  }
  // EndChild is called whether or not BeginChild returned true, as ImGui requires.
  ImGui::EndChild();
}

}  // namespace kerno

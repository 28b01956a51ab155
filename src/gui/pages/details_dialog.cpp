// The details window of a movie or a series.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <imgui_internal.h>

#include "app/detail_text.hpp"
#include "app/library_views.hpp"
#include "pages/pages.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"
#include "widgets/items.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

using namespace palette;


// Gives nullptr both when there is no state and when the state is not yet loaded details.
template <class Details>
const Details* loaded(const DetailState<Details>* state) {
  return state ? std::get_if<Details>(state) : nullptr;
}

template <class Details>
bool is_loading(const DetailState<Details>* state) {
  return state && std::holds_alternative<DetailLoading>(*state);
}

void spinner_row(float size, std::string_view text) {
  spinner(size, ACCENT_SOFT);
  ImGui::SameLine(0.0f, 8.0f);
  ImGui::AlignTextToFramePadding();
  label(text, 14.0f, TEXT_MUTED);
}

// Unlike text_block_item, this paints whether or not the item is visible and keeps the block's
// exact extent.
void text_rows(const TextBlock& block) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(block.extent);
  paint_text_block(ImGui::GetWindowDrawList(), block, at);
}

// Draws the title, jumps to the top-right 32 px to place the close button over it, then returns
// the cursor to just below the title. The title is laid out 44 px narrower to leave room for the
// button.
void details_header(const TextBlock& title, bool& close) {
  const float width = ImGui::GetContentRegionAvail().x;
  const ImVec2 start = ImGui::GetCursorPos();
  text_rows(title);
  const ImVec2 after = ImGui::GetCursorPos();
  ImGui::SetCursorPos(ImVec2(start.x + width - 32.0f, start.y));
  if (icon_button("✖"_ui, "Close  (Esc)").clicked) close = true;
  mark_item("details-close");
  ImGui::SetCursorPos(after);
}

// `next` puts every button after the first on the same line, 10 px apart. Play and Copy link need
// a URL. The star needs an active playlist.
void details_buttons(const App& app, const Item& item, Intents& intents) {
  bool first = true;
  auto next = [&] {
    if (!first) ImGui::SameLine(0.0f, 10.0f);
    first = false;
  };
  if (!item.url().empty()) {
    next();
    if (primary_button("▶   Play"_ui).clicked) intents.push(ask::PlayItem{item, std::string()});
    mark_item("details-play");
  }
  if (app.store.active) {
    next();
    const bool favourite = is_favorite(app.store, item);
    StyleColors colours;
    colours.set(ImGuiCol_Button, SURFACE_RAISED)
        .set(ImGuiCol_ButtonHovered, rgb(44, 56, 120))
        .set(ImGuiCol_ButtonActive, rgb(52, 64, 132))
        .set(ImGuiCol_Text, favourite ? STAR : TEXT);
    StyleVars vars;
    vars.set(ImGuiStyleVar_FrameRounding, 9.0f);
    // The text after ### keeps the button's ID the same while its label changes. CalcTextSize,
    // told to hide text after ##, measures only the visible label.
    const char* text = (favourite ? "★  In favorites###favourite"_ui : "☆  Add to favorites###favourite"_ui).data();
    const ImVec2 text_extent = ImGui::CalcTextSize(text, nullptr, true);
    const float padding = ImGui::GetStyle().FramePadding.x;
    // The width is the label plus frame padding on both sides plus 8 px; the height is 36 px.
    const bool clicked = ImGui::Button(text, ImVec2(text_extent.x + 2.0f * padding + 8.0f, 36.0f));
    mark_item("details-favorite");
    // Popped before Copy link is drawn, so that button keeps the secondary look.
    vars.pop();
    colours.pop();
    // Saved by the toggle itself, as everywhere else a star is clicked.
    if (clicked) intents.push(ask::OnItem{item, ItemAction::ToggleFavorite});
  }
  if (!item.url().empty()) {
    next();
    if (secondary_button("📋  Copy link"_ui).clicked) intents.push(ask::OnItem{item, ItemAction::CopyLink});
  }
}

// On a short window the plot gives up rows first (down to one), then the
// credits go, then the title keeps one row.
void details_text_column(const App& app, const Item& item, const DetailText& texts, bool loading, float max_height,
                         bool& close, Intents& intents) {
  const float width = ImGui::GetContentRegionAvail().x;
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  TextBlock title = text_label(item.name(), 24.0f, TEXT, width - 44.0f, row_limit::kCardLines, bold_family());
  const TextBlock meta = text_label(texts.meta_line, 13.5f, TEXT_MUTED, width, row_limit::kCardLines);
  bool credits_shown = !texts.credits_line.empty();
  const TextBlock credits = text_label(texts.credits_line, 12.5f, TEXT_DIM, width, row_limit::kCardText);
  const float plot_row = text_size("Ag", 14.0f).y;
  // Everything but the plot: title, facts, 8 px, credits (6 px above), 14 px, the buttons.
  auto others = [&] {
    // 36 is the button row. The 8 and 14 px gaps match the gaps drawn below.
    float height = title.extent.y + spacing + 8.0f + 14.0f + 36.0f;
    if (!texts.meta_line.empty()) height += meta.extent.y + spacing;
    if (credits_shown) height += 6.0f + credits.extent.y + spacing;
    return height;
  };
  // Recomputed on each call, so a drop of credits or title rows is seen by the next test and by
  // the final plot clamp.
  auto plot_rows = [&] { return static_cast<int>(std::floor((max_height - others()) / plot_row)); };
  if (plot_rows() < 1 && credits_shown) credits_shown = false;
  if (plot_rows() < 1 && title.row_count > 1)
    title = text_label(item.name(), 24.0f, TEXT, width - 44.0f, row_limit::kLine, bold_family());

  details_header(title, close);
  if (!texts.meta_line.empty()) text_rows(meta);
  gap(8.0f);
  if (!texts.plot.empty()) {
    // Clamped to at least one row even when the budget comes out zero or negative, and to at most
    // kPlot rows.
    text_rows(text_label(texts.plot, 14.0f, TEXT_SOFT, width, std::clamp(plot_rows(), 1, row_limit::kPlot)));
  } else if (loading) {
    spinner_row(14.0f, "Loading details\xE2\x80\xA6");
  } else {
    label("No description available.", 14.0f, TEXT_DIM);
  }
  if (credits_shown) {
    gap(6.0f);
    text_rows(credits);
  }
  gap(14.0f);
  details_buttons(app, item, intents);
}

constexpr float kSeasonTabHeight = 32.0f;
constexpr float kSeasonArrowWidth = 30.0f;
constexpr float kSeasonFadeWidth = 64.0f;

// `visible_left`, `visible_right`: the row's part in view. A tab brought into
// view stands clear of the fade at an end more tabs lie beyond.
void season_tabs(const std::vector<Season>& seasons, uint32_t& chosen, bool bring_chosen, float visible_left,
                 float visible_right) {
  const uint32_t chosen_before = chosen;
  for (size_t index = 0; index < seasons.size(); ++index) {
    const Season& season = seasons[index];
    if (index > 0) ImGui::SameLine(0.0f, 8.0f);
    ImGui::PushID(static_cast<int>(index));
    const std::string text = season_tab_text(season);
    const ImVec2 extent = ImGui::CalcTextSize(text.c_str());
    const bool selected = season.number == chosen_before;
    // The chosen tab keeps its fill under the pointer.
    StyleColors colours;
    if (selected)
      colours.set(ImGuiCol_Header, ACCENT).set(ImGuiCol_HeaderHovered, ACCENT).set(ImGuiCol_HeaderActive, ACCENT);
    StyleVars vars;
    vars.set(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.5f, 0.5f));
    // The ID-only label leaves the Selectable blank. Its text is painted centred afterwards, and
    // the tab is 24 px wider than the text.
    if (ImGui::Selectable("##season", selected, ImGuiSelectableFlags_None, ImVec2(extent.x + 24.0f, kSeasonTabHeight)))
      chosen = season.number;
    vars.pop();
    colours.pop();
    mark_item("season-" + std::to_string(season.number));
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    paint_text(ImGui::GetWindowDrawList(), ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f),
               Anchor::CentreCentre, text, 14.0f, selected ? TEXT : TEXT_MUTED);
    if (selected && bring_chosen) {
      // Example: visible_left 100 and a tab that is not first give clear_left 164. A tab starting
      // at 140 scrolls the row left by 24 px.
      const float clear_left = visible_left + (index > 0 ? kSeasonFadeWidth : 0.0f);
      const float clear_right = visible_right - (index + 1 < seasons.size() ? kSeasonFadeWidth : 0.0f);
      if (min.x < clear_left) {
        ImGui::SetScrollX(ImGui::GetScrollX() - (clear_left - min.x));
      } else if (max.x > clear_right) {
        ImGui::SetScrollX(ImGui::GetScrollX() + (max.x - clear_right));
      }
    }
    ImGui::PopID();
  }
}

// The tabs fade out under an arrow at an end that more tabs lie beyond.
void paint_season_arrow(const Interaction& arrow, bool towards_end, ImU32 fill) {
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const ImU32 clear = fill & ~IM_COL32_A_MASK;
  if (towards_end) {
    painter->AddRectFilledMultiColor(ImVec2(arrow.max.x - kSeasonFadeWidth, arrow.min.y), ImVec2(arrow.min.x, arrow.max.y),
                                     clear, fill, fill, clear);
    painter->AddRectFilled(ImVec2(arrow.min.x, arrow.min.y), arrow.max, fill);
  } else {
    painter->AddRectFilled(arrow.min, ImVec2(arrow.max.x, arrow.max.y), fill);
    painter->AddRectFilledMultiColor(ImVec2(arrow.max.x, arrow.min.y), ImVec2(arrow.min.x + kSeasonFadeWidth, arrow.max.y),
                                     fill, clear, clear, fill);
  }
  // The rounded hover highlight is drawn over the fade, under the glyph.
  if (arrow.hovered) painter->AddRectFilled(arrow.min, arrow.max, SURFACE_RAISED, 8.0f);
  paint_text(painter, arrow.centre(), Anchor::CentreCentre, towards_end ? "›"_ui : "‹"_ui, 20.0f,
             arrow.hovered ? TEXT : TEXT_SOFT);
}

// The wheel moves the row sideways (either wheel, Shift or not) while the
// pointer is over it, a tab a notch; the chosen season comes into view when
// it changes, the window opens or the row's width changes.
void season_tab_row(const std::vector<Season>& seasons, uint32_t& chosen) {
  // The height adds the scrollbar size and 4 px, so a horizontal scrollbar does not cover the
  // tabs.
  const float height = kSeasonTabHeight + ImGui::GetStyle().ScrollbarSize + 4.0f;
  // The row starts scrolled to its left end whenever the window appears.
  if (ImGui::IsWindowAppearing()) ImGui::SetNextWindowScroll(ImVec2(0.0f, 0.0f));
  // Mouse scrolling is turned off here; the wheel is handled by hand further down.
  if (!ImGui::BeginChild("season-tabs", ImVec2(0.0f, height), ImGuiChildFlags_None,
                         ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
    // EndChild must still match BeginChild when the child is not shown.
    ImGui::EndChild();
    return;
  }
  ImGuiWindow* row = ImGui::GetCurrentWindow();
  const float scroll = row->Scroll.x;
  const float left = row->InnerRect.Min.x;
  const float right = row->InnerRect.Max.x;
  // The 0.5 px tolerance keeps float rounding from showing an arrow at a scroll end.
  const bool more_before = scroll > 0.5f;
  const bool more_after = scroll < row->ScrollMax.x - 0.5f;
  // One arrow click moves by the inner width less both arrows, but at least 80 px: a 500 px row
  // moves 440 px.
  const float page = std::max(right - left - 2.0f * kSeasonArrowWidth, 80.0f);
  float target = scroll;

  // The arrows come before the tabs they lie over, so that they take the
  // pointer first; they are no part of the row's content.
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const ImVec2 content_reach = row->DC.CursorMaxPos;
  Interaction back, forth;
  if (more_before) {
    ImGui::SetCursorScreenPos(ImVec2(left, start.y));
    back = clickable_area("seasons-back", ImVec2(kSeasonArrowWidth, kSeasonTabHeight));
    if (back.clicked) target -= page;
  }
  if (more_after) {
    ImGui::SetCursorScreenPos(ImVec2(right - kSeasonArrowWidth, start.y));
    forth = clickable_area("seasons-forth", ImVec2(kSeasonArrowWidth, kSeasonTabHeight));
    if (forth.clicked) target += page;
  }
  // Restoring the maximum cursor position keeps the arrow areas from widening the row's scrollable
  // content.
  row->DC.CursorMaxPos = content_reach;
  ImGui::SetCursorScreenPos(start);

  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID in_view_key = ImGui::GetID("season-in-view");
  const ImGuiID width_key = ImGui::GetID("season-row-width");
  // The first frame reads −1, so it counts as a resize and brings the chosen tab into view.
  const bool resized = storage->GetFloat(width_key, -1.0f) != right - left;
  storage->SetFloat(width_key, right - left);
  const bool bring_chosen =
      ImGui::IsWindowAppearing() || resized || storage->GetInt(in_view_key, -1) != static_cast<int>(chosen);
  storage->SetInt(in_view_key, static_cast<int>(chosen));
  season_tabs(seasons, chosen, bring_chosen, left, right);

  if (ImGui::IsWindowHovered() && !seasons.empty()) {
    const ImGuiIO& io = ImGui::GetIO();
    // A notch moves one tab's width on average, as a list moves a few rows.
    const float tab_pitch = (row->ContentSize.x + 8.0f) / static_cast<float>(seasons.size());
    // Vertical and horizontal wheel deltas are summed, so either wheel scrolls the row. A positive
    // delta moves toward the start.
    target -= (io.MouseWheel + io.MouseWheelH) * tab_pitch;
  }
  // Arrow and wheel moves land in one clamped scroll within 0 and the maximum.
  if (target != scroll) ImGui::SetScrollX(std::clamp(target, 0.0f, row->ScrollMax.x));

  // Fading to the window background makes the tabs appear to slide under the arrow.
  const ImU32 fill = ImGui::GetColorU32(ImGuiCol_WindowBg);
  if (more_before) {
    paint_season_arrow(back, false, fill);
    mark_rect("seasons-back", back.min, back.max);
  }
  if (more_after) {
    paint_season_arrow(forth, true, fill);
    mark_rect("seasons-forth", forth.min, forth.max);
  }
  mark_rect("season-tabs", ImVec2(left, row->InnerRect.Min.y), row->InnerRect.Max);
  ImGui::EndChild();
}

// Each row is a clickable area. Its painting happens only while visible, but its mark and click
// test run on every row. The last clicked episode, if any, is returned.
std::optional<Episode> episode_rows(const std::vector<Episode>& episodes) {
  std::optional<Episode> clicked;
  for (size_t index = 0; index < episodes.size(); ++index) {
    const Episode& episode = episodes[index];
    ImGui::PushID(static_cast<int>(index));
    const Interaction row = clickable_area("episode", ImVec2(ImGui::GetContentRegionAvail().x, kEpisodeRowHeight));
    mark_item("episode-" + std::to_string(index));
    if (row.visible) {
      ImDrawList* painter = ImGui::GetWindowDrawList();
      painter->AddRectFilled(row.min, row.max, row.hovered ? SURFACE_RAISED : BG, 10.0f);
      const float middle = row.centre().y;
      char number[16];
      // "%2u" right-aligns episode numbers below 10 to the width of two digits.
      std::snprintf(number, sizeof number, "%2u", static_cast<unsigned>(episode.episode_num));
      paint_text(painter, ImVec2(row.min.x + 16.0f, middle), Anchor::LeftCentre, number, 13.0f, ACCENT_SOFT);
      const std::string title = episode_title(episode);
      // 190 px is kept for the number, the duration and the play glyph. The title gets at least 10
      // px and one row.
      const TextBlock block = text_label(title, 14.0f, TEXT, std::max(10.0f, row.width() - 190.0f), row_limit::kLine);
      paint_text_block(painter, block, ImVec2(row.min.x + 52.0f, middle - block.extent.y * 0.5f));
      if (!episode.duration.empty())
        paint_text(painter, ImVec2(row.max.x - 56.0f, middle), Anchor::RightCentre, episode.duration, 12.5f,
                   TEXT_DIM);
      paint_text(painter, ImVec2(row.max.x - 22.0f, middle), Anchor::CentreCentre, "▶"_ui, 14.0f,
                 row.hovered ? ACCENT_SOFT : TEXT_MUTED);
      if (row.hovered && !episode.plot.empty()) tooltip(episode.plot, ImGui::GetFontSize() * 30.0f);
    }
    if (row.clicked) clicked = episode;
    ImGui::PopID();
  }
  return clicked;
}

// The episode list takes no more than the room above `bottom` (but always
// shows a row), so the window stays on the screen.
void series_details(const App& app, const Item& item, float bottom, Intents& intents) {
  if (!item.series_id()) return;
  const auto found = app.series_info.find(*item.series_id());
  const DetailState<SeriesInfo>* state = found == app.series_info.end() ? nullptr : &found->second;
  if (!state || std::holds_alternative<DetailLoading>(*state)) {
    spinner_row(16.0f, "Loading episodes\xE2\x80\xA6");
    return;
  }
  if (const auto* failed = std::get_if<DetailFailed>(state)) {
    const std::string text = "Couldn't load the episodes. " + failed->message;
    label(text, ImGui::GetFontSize(), DANGER, FontFace::Regular, TextWrap::AtWidth);
    return;
  }
  const SeriesInfo& info = std::get<SeriesInfo>(*state);
  const std::optional<uint32_t> shown = shown_season(app.selected_season, info.seasons);
  if (!shown) {
    label("No episodes are available for this series yet.", 14.0f, TEXT_MUTED);
    return;
  }
  // A local copy that season_tab_row may change. A change is sent as ShowSeason after the list is
  // drawn.
  uint32_t season = *shown;

  season_tab_row(info.seasons, season);
  gap(8.0f);

  std::vector<Episode> episodes;
  for (const Season& entry : info.seasons)
    if (entry.number == season) episodes = entry.episodes;
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  const float rows = static_cast<float>(episodes.size()) * (kEpisodeRowHeight + spacing);
  const float room = bottom - ImGui::GetCursorScreenPos().y;
  // Example: 10 rows with a 52 px pitch give rows = 520. With room 250 the height is min(320, 520,
  // 250) = 250. With room 20 it becomes max(20, min(520, 52)) = 52, one row.
  const float height = std::max(std::min({320.0f, rows, room}), std::min(rows, kEpisodeRowHeight + spacing));
  // Another season, or another series, starts at its first episode; within
  // one season the list keeps its place while the window is open.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID shown_key = ImGui::GetID("episodes-of");
  ImGui::PushID(item.key().data(), item.key().data() + item.key().size());
  // The ID mixes the item key with the season number, so a new series or season gives a new value
  // to compare.
  const ImGuiID listed = ImGui::GetID(static_cast<int>(season));
  ImGui::PopID();
  // The list scrolls back to its top when the window appears or the listed series and season
  // change.
  if (ImGui::IsWindowAppearing() || storage->GetInt(shown_key) != static_cast<int>(listed)) {
    ImGui::SetNextWindowScroll(ImVec2(0.0f, 0.0f));
    storage->SetInt(shown_key, static_cast<int>(listed));
  }
  std::optional<Episode> clicked;
  // Kept at least 1 px, since a zero height would let ImGui size the child itself.
  if (ImGui::BeginChild("episodes", ImVec2(0.0f, std::max(height, 1.0f)))) {
    clicked = episode_rows(episodes);
    mark_rect("episode-list", ImGui::GetWindowPos(),
              ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowWidth(), ImGui::GetWindowPos().y + ImGui::GetWindowHeight()));
  }
  ImGui::EndChild();
  if (season != app.selected_season) intents.push(ask::ShowSeason{season});
  if (clicked) intents.push(ask::PlayItem{episode_item(item, *clicked), episode_subtitle(*clicked)});
}

}  // namespace

// Lays out the poster beside the text column, then the series tabs and episodes for a series. It
// pads to a fixed bottom and pushes CloseDetails when the header button or the dialog's own close
// asks for it.
void details_dialog(const App& app, ImageLoader& images, DialogClose asked_to_close, Intents& intents) {
  if (!app.details_item) return;
  const Item& item = *app.details_item;
  const ImVec2 screen = ImGui::GetMainViewport()->Size;
  const float width = details_body_width(screen.x);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float bottom = start.y + details_body_height(screen.y);
  ImGui::BeginGroup();

  // Movie and series states are looked up only when the item has the matching id. Both stay null
  // otherwise.
  const DetailState<VodInfo>* movie_state = nullptr;
  if (item.kind() == ItemKind::Movie && item.stream_id())
    if (auto found = app.vod_info.find(*item.stream_id()); found != app.vod_info.end()) movie_state = &found->second;
  const DetailState<SeriesInfo>* series_state = nullptr;
  if (item.series_id())
    if (auto found = app.series_info.find(*item.series_id()); found != app.series_info.end())
      series_state = &found->second;
  const DetailText texts = detail_meta_text(item, loaded(movie_state), loaded(series_state));
  // Either state still loading makes the text column show a spinner in place of the plot.
  const bool loading = is_loading(movie_state) || is_loading(series_state);

  bool close = false;
  // A series keeps room for its season tabs and four episode rows below the
  // poster and the texts, which give up height on a short window.
  const float top_height =
      item.series_id() ? details_top_height(details_body_height(screen.y), ImGui::GetStyle().ItemSpacing.y,
                                            ImGui::GetStyle().ScrollbarSize)
                       : details_body_height(screen.y);
  const float poster_height = details_poster_height(top_height);
  // The poster is 2:3, rounded: a 300 px tall poster is 200 px wide.
  const ImVec2 poster_size(std::round(poster_height * 2.0f / 3.0f), poster_height);
  const ImVec2 poster_min = ImGui::GetCursorScreenPos();
  const ImVec2 poster_max(poster_min.x + poster_size.x, poster_min.y + poster_size.y);
  ImGui::Dummy(poster_size);
  // The loaded poster URL is used when present, otherwise the item's logo.
  poster_image(images, poster_min, poster_max, texts.poster_url.empty() ? item.logo() : texts.poster_url,
               item.name(), 12.0f, ImageFit::Cover);
  ImGui::SameLine(0.0f, 14.0f);
  if (ImGui::BeginChild("details-text", ImVec2(width - poster_size.x - 14.0f, 0.0f), ImGuiChildFlags_AutoResizeY))
    details_text_column(app, item, texts, loading, std::max(top_height, poster_size.y), close, intents);
  ImGui::EndChild();
  // The cursor continues below whichever is lower, the poster or the text column.
  ImGui::SetCursorScreenPos(ImVec2(start.x, std::max(poster_max.y, ImGui::GetItemRectMax().y)));
  ImGui::Dummy(ImVec2(width, 0.0f));

  if (item.series_id()) {
    gap(16.0f);
    series_details(app, item, bottom, intents);
  }
  // The window keeps nearly the whole height of the screen whatever it shows.
  if (ImGui::GetCursorScreenPos().y < bottom) ImGui::Dummy(ImVec2(width, bottom - ImGui::GetCursorScreenPos().y));
  ImGui::EndGroup();
  mark_item("details-body");
  // Closing comes from the header's close button or from the dialog being asked to close.
  if (close || asked_to_close == DialogClose::Close) intents.push(ask::CloseDetails{});
}

}  // namespace kerno

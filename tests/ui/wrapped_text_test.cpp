// Every place that wraps text keeps its row limit, whatever the script and
// however long the text: a notice and a dialog's title a few rows, a tooltip
// and a wrapped label what the display holds; rows break between words.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "pages/pages.hpp"
#include "support/app_fakes.hpp"
#include "support/headless_ui.hpp"
#include "support/mark_recorder.hpp"
#include "support/temp_data_dir.hpp"
#include "support/ui_checks.hpp"
#include "display/display.hpp"
#include "text/clusters.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "ui/notices.hpp"
#include "widgets/basics.hpp"
#include "widgets/items.hpp"

namespace kerno {
namespace {

using testing::in_window;

// `piece` again and again: `bytes` long at most, or `characters` characters.
std::string repeated_bytes(std::string_view piece, size_t bytes) {
  std::string text;
  while (text.size() + piece.size() <= bytes) text += piece;
  return text;
}
std::string repeated_characters(std::string_view piece, size_t characters) {
  std::string text;
  size_t count = 0;
  for (size_t i = 0;; i = (i + 1) % piece.size()) {
    const bool starts = (static_cast<unsigned char>(piece[i]) & 0xC0) != 0x80;
    if (starts && count++ == characters) break;
    text += piece[i];
  }
  return text;
}

struct Sample {
  const char* what;
  std::string text;
  bool overflows;  // longer than any place's limit
};

std::vector<Sample> samples() {
  return {
      {"Latin name", std::string(20000, 'L'), true},
      {"Hindi name", repeated_bytes("\u0938\u092E\u093E\u091A\u093E\u0930 \u091A\u0948\u0928\u0932 ", 60 * 1024),
       true},
      {"Hebrew plot",
       repeated_characters("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D5\u05DE\u05DC\u05D5\u05D0\u05D5 ",
                           3000),
       true},
      {"Latin plot", repeated_characters("The quick brown fox jumps over the lazy dog. ", 3000), true},
      {"address",
       "Couldn't play this channel (http://127.0.0.1:47899: connection refused). Check the server and try again.",
       false},
  };
}

const ImVec2 kDisplays[] = {ImVec2(1280.0f, 740.0f), ImVec2(960.0f, 600.0f)};

class WrappedText : public ::testing::Test {
 protected:
  void SetUp() override {
    apply_dark_scheme(ImGui::GetStyle());
    apply_text_styles(ImGui::GetStyle());
    app_ = harness_.make_app();
  }
  void frames(ImVec2 display, const std::function<void()>& draw) {
    ImGui::GetIO().DisplaySize = display;
    for (int i = 0; i < 3; ++i) ui_.frame(draw);
  }
  float body_size() {
    float size = 0.0f;
    ui_.frame([&] { size = ImGui::GetFontSize(); });
    return size;
  }

  FontLibrary fonts_;
  testing::HeadlessUi ui_{&fonts_};
  testing::TempDataDir data_;
  testing::AppHarness harness_;
  std::unique_ptr<App> app_;
  testing::MarkRecorder marks_;
};

// A notice grows by whole rows: its rows are counted against a one-row one.
TEST_F(WrappedText, ANoticeKeepsFourRowsForEveryScript) {
  const float row = body_size();
  for (const ImVec2 display : kDisplays) {
    const auto notice_height = [&](const std::string& text) {
      app_->toasts.clear();
      app_->push_toast(text, ToastKind::Info);
      frames(display, [&] {
        Intents intents;
        notice_area(app_->toasts, NoticeOffset{}, intents);
      });
      EXPECT_TRUE(marks_.has("notices"));
      const ImRect column = marks_.rect("notices");
      EXPECT_GE(column.Min.y, 0.0f);
      EXPECT_LE(column.Max.y, display.y);
      return column.GetHeight();
    };
    const float one_row = notice_height("Link copied");
    for (const Sample& sample : samples()) {
      const long rows = 1 + std::lround((notice_height(sample.text) - one_row) / row);
      EXPECT_LE(rows, 4) << sample.what;
      if (sample.overflows) {
        EXPECT_EQ(rows, 4) << sample.what << " at " << display.x;
      }
    }
  }
}

// However long the playlist's name, the question keeps three rows at most,
// its "?" shows, and the buttons stay on the screen.
TEST_F(WrappedText, TheDeleteQuestionKeepsThreeRowsAndItsButtonsInView) {
  app_->store.playlists.push_back(testing::xtream_playlist(1, "http://127.0.0.1:9", "TV"));
  app_->pending_delete = 1;
  for (const ImVec2 display : kDisplays) {
    const auto buttons_top = [&](const std::string& name) {
      app_->store.playlists[0].name = name;
      frames(display, [&] {
        in_window([&] {
          Intents intents;
          delete_dialog(*app_, DialogClose::Stay, intents);
        });
      });
      EXPECT_TRUE(marks_.has("delete-confirm"));
      EXPECT_LE(marks_.rect("delete-confirm").Max.y, display.y) << name.size();
      return marks_.rect("delete-confirm").Min.y;
    };
    const float one_row = buttons_top("TV");
    for (const Sample& sample : samples()) {
      const long rows = 1 + std::lround((buttons_top(sample.text) - one_row) / 19.0f);
      EXPECT_LE(rows, 3) << sample.what;
      // The name is shortened in the sentence, not the sentence cut.
      ui_.frame([&] {
        const TextBlock question = text_label("Delete " + quoted_name(sample.text) + "?", 19.0f, palette::TEXT, 400.0f,
                                              row_limit::kTitle, bold_family());
        EXPECT_FALSE(question.cut) << sample.what;
        EXPECT_EQ(question.row_count, rows) << sample.what << " at " << display.x;
      });
    }
  }
}

// A tooltip is at most kTooltipWidth wide and a quarter of the display high,
// in every script: it covers little of the window, nothing off the screen.
TEST_F(WrappedText, ATooltipCoversLittleOfTheWindow) {
  const float row = body_size();
  for (const ImVec2 display : kDisplays) {
    std::vector<float> heights;
    for (const Sample& sample : samples()) {
      frames(display, [&] {
        in_window([&] {
          ImGui::Button("episode");
          tooltip(sample.text);
        });
      });
      const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
      ASSERT_NE(tip, nullptr);
      ASSERT_TRUE(tip->Active);
      EXPECT_GE(tip->Pos.y, 0.0f) << sample.what;
      EXPECT_LE(tip->Pos.y + tip->Size.y, display.y) << sample.what;
      EXPECT_LE(tip->Pos.x + tip->Size.x, display.x) << sample.what;
      EXPECT_LE(tip->Size.x, kTooltipWidth) << sample.what;
      EXPECT_LE(tip->Size.x * tip->Size.y, 0.15f * display.x * display.y) << sample.what << " at " << display.x;
      if (sample.overflows) {
        EXPECT_GE(tip->Size.y, 6.0f * row + 2.0f * kWindowPadding.y) << sample.what;
        heights.push_back(tip->Size.y);
      }
    }
    // Both names are far longer than a tooltip: the same rows for both.
    EXPECT_FLOAT_EQ(heights[0], heights[1]);
  }
}

TEST_F(WrappedText, AWrappedLabelStaysOnTheScreen) {
  for (const ImVec2 display : kDisplays) {
    std::vector<float> heights;
    for (const Sample& sample : samples()) {
      ImVec2 extent;
      frames(display, [&] {
        in_window([&] {
          ImGui::Indent(display.x - 300.0f);  // a column 300 wide
          label(sample.text, 14.0f, palette::TEXT, FontFace::Regular, TextWrap::AtWidth);
          extent = ImGui::GetItemRectSize();
        });
      });
      EXPECT_GT(extent.y, 0.0f) << sample.what;
      EXPECT_LE(extent.y, display.y) << sample.what;
      EXPECT_LE(extent.x, display.x) << sample.what;
      if (sample.overflows && sample.text.size() > kMaxDrawnBytes) heights.push_back(extent.y);
    }
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_FLOAT_EQ(heights[0], heights[1]);
    EXPECT_FLOAT_EQ(heights[0], std::floor(display.y / 14.0f) * 14.0f);
  }
}

// Each row starts where a line may break, so a word is cut only when it
// alone is wider than a row; no row is wider than the block.
TEST_F(WrappedText, RowsStartWhereALineMayBreak) {
  ImGui::GetIO().DisplaySize = kDisplays[0];
  for (const Sample& sample : samples()) {
    const std::string_view text = drawable_text(sample.text);
    const std::vector<size_t> breaks = line_breaks(text);
    const float width = 300.0f;
    ui_.frame([&] {
      const TextBlock block = text_label(text, 14.0f, palette::TEXT, width, row_limit::kScreen);
      ASSERT_GT(block.row_count, 1) << sample.what;
      size_t at = 0;
      for (int i = 0; i < block.row_count; ++i) {
        const TextBlock::Row& row = block.rows[static_cast<size_t>(i)];
        EXPECT_LE(text_row_width(block, i), width + 0.5f) << sample.what << " row " << i;
        std::string shown(row.begin, row.end);
        // A shaped row carries its "…" in its text.
        if (row.shaped && block.cut && i + 1 == block.row_count && shown.ends_with("\xE2\x80\xA6"))
          shown.resize(shown.size() - 3);
        while (i > 0 && at < text.size() && text[at] == ' ') ++at;
        ASSERT_EQ(text.substr(at, shown.size()), shown) << sample.what << " row " << i;
        if (i > 0 && sample.text != std::string(20000, 'L')) {
          EXPECT_TRUE(std::binary_search(breaks.begin(), breaks.end(), at))
              << sample.what << " row " << i << ": " << shown.substr(0, 40);
        }
        at += shown.size();
      }
    });
  }
}

std::string joined(std::string_view piece, std::string_view joiner, size_t count) {
  std::string text(piece);
  for (size_t i = 1; i < count; ++i) (text += joiner) += piece;
  return text;
}

// Texts that outgrow any place: long runs, clusters longer than a row or than
// the cut for drawing, addresses.
std::vector<Sample> long_texts() {
  const std::string zwj = "\u200D";
  return {
      {"20,000 letters", std::string(20000, 'L'), true},
      {"13 people joined", joined("\U0001F9D1", zwj, 13), false},
      {"51 people joined", "Film " + joined("\U0001F9D1", zwj, 51) + " by all", false},
      {"10,001 people joined", joined("\U0001F9D1", zwj, 10001), false},
      {"a and 30,000 marks", "Opening \u201Ca" + repeated_characters("\u0301", 30000) + "\u201D in VLC", false},
      {"Thai run", repeated_characters("\u0E01\u0E33\u0E48", 3 * 7000), true},
      {"2,100 flags", repeated_characters("\U0001F1EB\U0001F1F7", 2 * 2100), true},
      {"address with a port",
       "The server refused the connection (http://127.0.0.1:47899: Connection refused). Try again.", false},
      {"address without a port", "Downloading https://downloads.example.org/files/Kerno-Setup-0.9.0.exe now", false},
  };
}

// A block as laid out: its rows follow the text from its start, each
// starting and ending between clusters (a row of one too wide cluster is
// "…" alone); "…" ends it exactly when not all of the text shows.
void expect_cut_between_clusters_and_marked(const TextBlock& block, std::string_view text, const std::string& what) {
  const std::vector<size_t> clusters = grapheme_breaks(text);
  const auto at_cluster = [&](size_t at) { return std::binary_search(clusters.begin(), clusters.end(), at); };
  constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  size_t at = 0;
  bool ends_in_ellipsis = false, any_ellipsis = false;
  for (int i = 0; i < block.row_count; ++i) {
    const TextBlock::Row& row = block.rows[static_cast<size_t>(i)];
    std::string shown(row.begin, row.end);
    bool ellipsis = row.ellipsis;
    if (row.shaped && shown.ends_with(kEllipsis) && !text.substr(at).starts_with(shown)) {
      shown.resize(shown.size() - kEllipsis.size());
      ellipsis = true;
    }
    while (i > 0 && at < text.size() && (text[at] == ' ' || text[at] == '\n')) ++at;
    ASSERT_EQ(text.substr(at, shown.size()), shown) << what << " row " << i;
    at += shown.size();
    EXPECT_TRUE(at_cluster(at)) << what << " row " << i << " ends inside a cluster at " << at;
    if (ellipsis && shown.empty() && i + 1 < block.row_count)  // one cluster wider than the row
      at = *std::upper_bound(clusters.begin(), clusters.end(), at);
    ends_in_ellipsis = ellipsis && i + 1 == block.row_count;
    any_ellipsis = any_ellipsis || ellipsis;
  }
  EXPECT_EQ(block.cut, any_ellipsis) << what;
  if (at < text.size()) {
    EXPECT_TRUE(ends_in_ellipsis) << what << ": cut unmarked at " << at;
  }
}

// Each text through a tooltip, a card, a notice and Home's date line at both
// window sizes: it stays inside its place, a cut ends in "…" and none falls
// inside a cluster.
TEST_F(WrappedText, EveryPlaceKeepsLongTextInsideAndMarksItsCut) {
  std::unique_ptr<ImageLoader> images = testing::offline_loader();
  for (const ImVec2 display : kDisplays)
    for (const Sample& sample : long_texts()) {
      const std::string what = std::string(sample.what) + " at " + std::to_string(static_cast<int>(display.x));
      ImGuiWindow* tip = nullptr;
      Interaction card;
      ImVec2 line_size;
      ItemFields fields;
      fields.kind = ItemKind::Movie;
      fields.name = sample.text;
      fields.key = "film";
      const Item film = make_item(fields);
      app_->toasts.clear();
      app_->push_toast(sample.text, ToastKind::Info);
      frames(display, [&] {
        in_window([&] {
          card = item_card(*images, film, 160.0f, false);
          ImGui::SetCursorPos(ImVec2(display.x - 300.0f, 400.0f));
          ImGui::BeginGroup();
          line_label(sample.text, 15.0f, palette::TEXT_MUTED);
          line_size = ImGui::GetItemRectSize();
          ImGui::EndGroup();
          ImGui::SetCursorPos(ImVec2(0.0f, 300.0f));
          ImGui::Button("episode");
          tooltip(sample.text);
          Intents intents;
          notice_area(app_->toasts, NoticeOffset{}, intents);
        });
        tip = ImGui::FindWindowByName("##Tooltip_00");
      });
      ASSERT_NE(tip, nullptr) << what;
      EXPECT_LE(tip->Size.x * tip->Size.y, 0.15f * display.x * display.y) << what;
      EXPECT_LE(tip->Pos.y + tip->Size.y, display.y) << what;
      // No ink of the card's name beside the card.
      EXPECT_FALSE(testing::colour_box(palette::TEXT, ImVec2(card.max.x + 1.0f, card.max.y - 46.0f),
                                       ImVec2(display.x, card.max.y))
                       .found)
          << what;
      EXPECT_LE(line_size.x, 300.0f) << what;
      const ImRect notices = marks_.rect("notices");
      EXPECT_GE(notices.Min.y, 0.0f) << what;
      EXPECT_LE(notices.Max.x, display.x) << what;

      const float size = body_size();
      ImGui::GetIO().DisplaySize = display;
      ui_.frame([&] {
        struct Place {
          const char* name;
          float width;
          int rows;
        } places[] = {
            {"tooltip", kTooltipWidth - 2.0f * kWindowPadding.x,
             rows_on_screen(size, 2.0f * kWindowPadding.y, row_limit::kTooltipShare)},
            {"card", 158.0f, row_limit::kLine},
            {"notice", 330.0f, row_limit::kNotice},
            {"line", 300.0f, row_limit::kLine},
        };
        for (const Place& place : places) {
          const TextBlock block = text_label(sample.text, size, palette::TEXT, place.width, place.rows);
          const std::string where = what + " in the " + place.name;
          EXPECT_LE(block.row_count, place.rows) << where;
          for (int i = 0; i < block.row_count; ++i) EXPECT_LE(text_row_width(block, i), place.width + 0.5f) << where;
          expect_cut_between_clusters_and_marked(block, sample.text, where);
        }
      });
    }
}

}  // namespace
}  // namespace kerno

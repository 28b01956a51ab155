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
#include "text/clusters.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "ui/notices.hpp"
#include "widgets/basics.hpp"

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

// However long the playlist's name, the question keeps three rows and the
// buttons stay on the screen.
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
      if (sample.overflows) {
        EXPECT_EQ(rows, 3) << sample.what << " at " << display.x;
      }
    }
  }
}

// A tooltip shows as much as the display holds, in every script, and never
// more: no fixed cut, nothing off the screen.
TEST_F(WrappedText, ATooltipTakesTheRowsTheDisplayHolds) {
  const float row = body_size();
  for (const ImVec2 display : kDisplays) {
    std::vector<float> heights;
    for (const Sample& sample : samples()) {
      frames(display, [&] {
        in_window([&] {
          ImGui::Button("episode");
          tooltip(sample.text, row * 30.0f);
        });
      });
      const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
      ASSERT_NE(tip, nullptr);
      ASSERT_TRUE(tip->Active);
      EXPECT_GE(tip->Pos.y, 0.0f) << sample.what;
      EXPECT_LE(tip->Pos.y + tip->Size.y, display.y) << sample.what;
      EXPECT_LE(tip->Pos.x + tip->Size.x, display.x) << sample.what;
      if (sample.overflows) {
        EXPECT_GT(tip->Size.y, 8.0f * row + 2.0f * kWindowPadding.y) << sample.what;
        heights.push_back(tip->Size.y);
      }
    }
    // Both names are far longer than a screen: the same rows for both.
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
      const TextBlock block = text_label(text, 14.0f, palette::TEXT, width, kScreenRows);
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

}  // namespace
}  // namespace kerno

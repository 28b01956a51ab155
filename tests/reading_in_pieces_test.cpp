// The settings that make the M3U parser and the Xtream list reader go in
// pieces on short inputs, as they do on long ones. The fuzz targets rely on
// them: were they to stop working, fuzzing would miss those paths unseen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "json/reader.hpp"
#include "m3u/m3u.hpp"
#include "xtream/list_reader.hpp"

namespace kerno {
namespace {

// Gives the program's own sizes back when a test ends.
struct ProgramPieceSizes {
  ~ProgramPieceSizes() {
    set_list_run_bytes(0);
    set_m3u_part_bytes(0);
  }
};

TEST(ReadingInPieces, AShortPlaylistIsReadInTheGivenParts) {
  ProgramPieceSizes restore;
  std::string playlist = "#EXTM3U\n";
  for (int i = 1; i <= 6; ++i) {
    const std::string n = std::to_string(i);
    playlist += "#EXTINF:-1 group-title=\"G" + std::to_string(i % 2) + "\",Channel " + n + "\nhttp://h/" + n + ".ts\n";
  }
  // Each part keeps the text of its items in blocks of its own.
  const Catalog whole = parse_m3u(std::string_view(playlist));
  ASSERT_EQ(whole.live.items.size(), 6u);
  EXPECT_EQ(whole.live.text.size(), 1u);
  set_m3u_part_bytes(48);
  for (bool in_place : {false, true}) {
    Catalog in_parts = in_place ? parse_m3u(platform::InputBuffer::copy_of(playlist, 0))
                                : parse_m3u(std::string_view(playlist));
    EXPECT_GT(in_parts.live.text.size(), 1u) << in_place;
    in_parts.fetched_at = whole.fetched_at;
    EXPECT_EQ(in_parts, whole) << in_place;
  }
  set_m3u_part_bytes(SIZE_MAX);
  EXPECT_EQ(parse_m3u(platform::InputBuffer::copy_of(playlist, 0)).live.text.size(), 1u);
}

// Only the runs look for a comma with no entry after it themselves (the
// parser finds it in a whole document), which shows which way a list went.
TEST(ReadingInPieces, AShortListIsReadInRuns) {
  ProgramPieceSizes restore;
  const CategoryMap categories;
  const XtreamClient client = xtream_client_new("http://panel.example:8080", "user", "pass");
  auto failure = [&](size_t run_bytes) -> std::string {
    set_list_run_bytes(run_bytes);
    TextBlocks text;
    try {
      collect_live_items(R"([{"stream_id":1},{"stream_id":2},])", categories, client, text);
    } catch (const JsonReadError& error) {
      return error.what();
    }
    return "read";
  };
  EXPECT_EQ(failure(1), "a comma without an entry");
  EXPECT_NE(failure(SIZE_MAX), failure(1));
  EXPECT_NE(failure(SIZE_MAX), "read");
  EXPECT_EQ(failure(0), failure(SIZE_MAX));  // the program reads a short list whole
}

}  // namespace
}  // namespace kerno

// The readers that go in pieces against reading the same bytes whole.
//
// As an Xtream stream list (live TV, movies, series): read in runs (one entry
// each, then a few dozen bytes each) and as one document, the items must be
// the same, or every reading must find the answer unreadable.
//
// As an M3U playlist: read in several parts and in one, from a borrowed text
// and from a buffer the parser writes into, the catalogues must be the same.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "json/reader.hpp"
#include "m3u/m3u.hpp"
#include "xtream/list_reader.hpp"

namespace {

using namespace kerno;

using Collect = std::vector<Item> (*)(std::string, const CategoryMap&, const XtreamClient&, TextBlocks&);

// The items, which borrow their text from `text`; none when the answer is unreadable.
std::optional<std::vector<Item>> read_list(Collect collect, std::string_view bytes, size_t run_bytes,
                                           TextBlocks& text) {
  static const CategoryMap categories = {{"1", "News"}, {"2", "Films"}};
  static const XtreamClient client = xtream_client_new("http://panel.example:8080", "user", "pass");
  set_list_run_bytes(run_bytes);
  try {
    return collect(std::string(bytes), categories, client, text);
  } catch (const JsonReadError&) {
    return std::nullopt;
  }
}

void compare_lists(std::string_view bytes) {
  for (Collect collect : {&collect_live_items, &collect_movie_items, &collect_series_items}) {
    TextBlocks whole_text;
    const auto whole = read_list(collect, bytes, SIZE_MAX, whole_text);
    for (size_t run_bytes : {size_t{1}, fuzz::kListRunBytes}) {
      TextBlocks text;
      if (read_list(collect, bytes, run_bytes, text) != whole) fuzz::fail();
    }
  }
}

Catalog read_playlist(std::string_view bytes, size_t part_bytes, bool in_place) {
  set_m3u_part_bytes(part_bytes);
  // An exact copy (no room after it), so that reading past the end is caught.
  Catalog catalog = in_place ? parse_m3u(platform::InputBuffer::copy_of(bytes, 0))
                             : parse_m3u(std::string_view(decode_utf8_lossy(bytes)));
  catalog.fetched_at = 0;
  return catalog;
}

void compare_playlists(std::string_view bytes) {
  const Catalog whole = read_playlist(bytes, SIZE_MAX, false);
  if (read_playlist(bytes, fuzz::kM3uPartBytes, false) != whole || read_playlist(bytes, SIZE_MAX, true) != whole ||
      read_playlist(bytes, fuzz::kM3uPartBytes, true) != whole)
    fuzz::fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = kerno::fuzz::text_of(data, size);
  compare_lists(bytes);
  compare_playlists(bytes);
  return 0;
}

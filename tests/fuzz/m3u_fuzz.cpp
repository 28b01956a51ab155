// M3U playlists and the links that point at an Xtream panel. A playlist is
// read as a borrowed text in one part, and from a buffer of its bytes that the
// parser owns (the UTF-8 fixed there, the items' text written over the lines
// already read) in parts of a few dozen bytes, so that short playlists take
// the path of long ones, and as a downloaded body. All must give the same
// catalogue and count the same entries too long, and the catalogue must go
// through the catalogue cache and come back the same.
#include "fuzz_input.hpp"
#include "m3u/m3u.hpp"
#include "model/json_form.hpp"
#include "xtream/xtream_link.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kerno;
  const std::string_view bytes = fuzz::text_of(data, size);
  parse_xtream_link(bytes);
  set_m3u_part_bytes(SIZE_MAX);
  size_t too_long = 0, too_long_in_place = 0, too_long_downloaded = 0;
  Catalog catalog = parse_m3u(std::string_view(decode_utf8_lossy(bytes)), &too_long);
  set_m3u_part_bytes(fuzz::kM3uPartBytes);
  // An exact copy (no room after it), so that reading past the end is caught.
  Catalog in_place = parse_m3u(platform::InputBuffer::copy_of(bytes, 0), &too_long_in_place);
  in_place.fetched_at = catalog.fetched_at;
  if (in_place != catalog || too_long_in_place != too_long) fuzz::fail();
  Catalog downloaded = parse_m3u_bytes(std::string(bytes), &too_long_downloaded);
  downloaded.fetched_at = catalog.fetched_at;
  if (downloaded != catalog || too_long_downloaded != too_long) fuzz::fail();
  const std::string text = catalog_to_json(in_place);
  Result<Catalog> again = parse_catalog(text);
  if (!again.ok() || catalog_to_json(*again) != text) fuzz::fail();
  return 0;
}

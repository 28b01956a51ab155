// M3U playlists and the links that point at an Xtream panel. A playlist that
// was read must go through the catalogue cache and come back the same.
#include "fuzz_input.hpp"
#include "m3u/m3u.hpp"
#include "model/json_form.hpp"
#include "xtream/xtream_link.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kerno;
  const std::string_view bytes = fuzz::text_of(data, size);
  parse_xtream_link(bytes);
  const Catalog catalog = parse_m3u(decode_utf8_lossy(bytes));
  const std::string text = catalog_to_json(catalog);
  Result<Catalog> again = parse_catalog(text);
  if (!again.ok() || catalog_to_json(*again) != text) fuzz::fail();
  return 0;
}

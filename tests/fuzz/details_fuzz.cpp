// The details of a series or a movie and the programme guide, as the
// provider answers them.
#include "fuzz_input.hpp"
#include "json/dynamic.hpp"
#include "net/http.hpp"
#include "xtream/details.hpp"
#include "xtream/lenient.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kerno;
  const std::string_view bytes = fuzz::text_of(data, size);
  decode_epg_text(bytes);
  Result<Json> answer = parse_provider_json(std::string(bytes));
  if (!answer.ok()) return 0;
  static const XtreamClient client = xtream_client_new("http://panel.example:8080", "user", "pass");
  series_info_from_json(client, *answer);
  vod_info_from_json(*answer);
  std::vector<Json> listings = json_entries(*answer);
  if (answer->is_object() && answer->contains("epg_listings")) listings = json_entries(answer->get("epg_listings"));
  collect_epg_entries(listings, 1'700'000'000);
  return 0;
}

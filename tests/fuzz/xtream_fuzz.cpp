// A whole Xtream load from saved answers (login, then the categories and
// lists of live TV, movies and series, parts separated by "\n--\n"), and the
// catalogue it gives through the cache and back. The lists are read in runs
// of a few dozen bytes here (about 256 KiB in the program), so a list of a
// few entries is cut into runs as a long one is.
#include "fuzz_input.hpp"
#include "model/json_form.hpp"
#include "xtream/catalog_load.hpp"
#include "xtream/list_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kerno;
  static const char* const kActions[] = {"",
                                         "get_live_categories",
                                         "get_live_streams",
                                         "get_vod_categories",
                                         "get_vod_streams",
                                         "get_series_categories",
                                         "get_series"};
  const std::vector<std::string> parts = fuzz::split_parts(fuzz::text_of(data, size));
  SavedAnswers answers;
  for (size_t i = 0; i < parts.size() && i < std::size(kActions); ++i) answers[kActions[i]] = parts[i];
  set_list_run_bytes(fuzz::kListRunBytes);
  const XtreamClient client = xtream_client_new("http://panel.example:8080", "user", "pass");
  LoadProgress progress;
  progress_set_steps(progress, xtream_step_labels());
  auto loaded = xtream_load_playlist(client, progress, saved_answers_fetch(std::move(answers)));
  if (!loaded.ok()) {
    if (loaded.error().empty()) fuzz::fail();  // a failure always has its sentence
    return 0;
  }
  const std::string text = catalog_to_json(loaded->first);
  Result<Catalog> again = parse_catalog(text);
  if (!again.ok() || catalog_to_json(*again) != text) fuzz::fail();
  return 0;
}

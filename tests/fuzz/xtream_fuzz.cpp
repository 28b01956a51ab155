// A whole Xtream load from saved answers (login, then the categories and
// lists of live TV, movies and series, parts separated by "\n--\n"), and the
// catalogue it gives through the cache and back. The lists are read in runs
// of a few dozen bytes here (about 256 KiB in the program), so a list of a
// few entries is cut into runs as a long one is: one run after another, and
// runs on several threads at once, with the same verdict and catalogue.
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
  const XtreamClient client = xtream_client_new("http://panel.example:8080", "user", "pass");
  auto load = [&](size_t readers) {
    set_list_run_bytes(fuzz::kListRunBytes, readers);
    LoadProgress progress;
    progress_set_steps(progress, xtream_step_labels());
    auto loaded = xtream_load_playlist(client, progress, saved_answers_fetch(answers));
    if (loaded.ok()) loaded->first.fetched_at = 0;
    return loaded;
  };
  auto loaded = load(1);
  auto at_once = load(3);
  if (loaded.ok() != at_once.ok()) fuzz::fail();
  if (!loaded.ok()) {
    // a failure always has its sentence, the same one
    if (loaded.error().empty() || loaded.error() != at_once.error()) fuzz::fail();
    return 0;
  }
  const std::string text = catalog_to_json(loaded->first);
  if (catalog_to_json(at_once->first) != text) fuzz::fail();
  Result<Catalog> again = parse_catalog(text);
  if (!again.ok() || catalog_to_json(*again) != text) fuzz::fail();
  return 0;
}

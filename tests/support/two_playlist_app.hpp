#pragma once
// An App on a library of two Xtream playlists (ids 1 and 2, at an address
// where nothing answers) in a data folder of its own. It starts on the first,
// whose load is queued and forgotten, as are start-up's other jobs.

#include <memory>

#include "app/app.hpp"
#include "support/app_fakes.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno::testing {

struct TwoPlaylistApp {
  TempDataDir dir;
  AppHarness harness;
  std::unique_ptr<App> app;

  TwoPlaylistApp();
};

}  // namespace kerno::testing

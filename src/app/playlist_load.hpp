#pragma once
// The playlist load job: its input, what it shares with the App, its body.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "app/app_types.hpp"
#include "app/environment.hpp"
#include "app/messages.hpp"
#include "app/startup_read.hpp"
#include "model/records.hpp"
#include "progress/progress.hpp"

namespace kerno {

// Playlists removed during this run: a load that ends after its playlist
// was removed leaves no cache or sizes file behind. Shared with load jobs.
class RemovedPlaylists {
 public:
  void add(uint64_t id);
  bool contains(uint64_t id) const;

 private:
  mutable std::mutex lock_;
  std::set<uint64_t> ids_;
};

// Everything the load job needs, moved into its thread.
struct LoadJobInput {
  AppSender tx;
  Source source;
  uint64_t playlist_id = 0;
  LoadFrom from = LoadFrom::CacheFirst;
  bool auto_refresh = true;
  std::function<void()> repaint;
  std::shared_ptr<LoadProgress> progress;
  uint64_t load_number = 0;
  std::shared_ptr<const AppClock> clock;
  uint64_t cache_generation = 0;  // a clear of the cache after this keeps the load from writing it
  std::shared_ptr<const RemovedPlaylists> removed = std::make_shared<RemovedPlaylists>();
  // The start-up's early read, which may hold this playlist's cache already.
  std::shared_ptr<StartupRead> startup;
};

void load_playlist_job(const LoadJobInput& input);

}  // namespace kerno

#pragma once
// What the program reads from disk before its window exists: the library,
// and the cached catalogue of the playlist it will open. The reading runs on
// a thread of its own from the first lines of main, so it overlaps creating
// the window, the OpenGL context and the fonts; the App then
// takes the results instead of reading them again.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "app/catalog_views.hpp"
#include "model/records.hpp"
#include "store/library.hpp"

namespace kerno {

// The playlist the program opens at start: the active one when it is in the
// library, else the first; none for an empty library.
std::optional<uint64_t> start_playlist_id(const Store& store);

// The start playlist's cache as read at start (none: there is no cache),
// with its views worked out on the reading thread.
struct StartupCatalog {
  std::optional<Catalog> catalog;
  std::optional<CatalogViews> views;
};

class StartupRead {
 public:
  using ReadStore = std::function<Store(StoreLoadReport*)>;
  using ReadCache = std::function<std::optional<Catalog>(uint64_t playlist_id, const Source& source)>;

  // Starts reading at once on a new thread (on this one when no thread can be
  // had), with load_store and load_cached_catalog or the given readers.
  static std::shared_ptr<StartupRead> start(ReadStore read_store = {}, ReadCache read_cache = {});

  // The library as load_store gives it (a damaged file was already kept
  // aside); waits for it. Only the first call has it: later ones read anew.
  Store take_store(StoreLoadReport* report);

  // The cached catalogue of `playlist_id` as load_cached_catalog gives it,
  // when that is the playlist read at start; waits for it. None when another
  // playlist is asked for, or when it was taken or could not be read: the
  // caller then reads for itself.
  std::optional<StartupCatalog> take_cached_catalog(uint64_t playlist_id);

 private:
  StartupRead() = default;
  void run(const ReadStore& read_store, const ReadCache& read_cache);

  std::mutex lock_;
  std::condition_variable changed_;
  bool store_ready_ = false;
  bool store_taken_ = false;
  std::optional<Store> store_;
  StoreLoadReport report_;
  std::exception_ptr store_failure_;
  bool cache_ready_ = false;
  std::optional<uint64_t> cache_playlist_;
  std::optional<StartupCatalog> cache_;
};

}  // namespace kerno

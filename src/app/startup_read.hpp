#pragma once
// Reading the library and the start playlist's cache on a thread of its own
// from the first lines of main overlaps creating the window, the GL context
// and the fonts; the App then takes the results instead of reading again.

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

// The active one when it is in the library, else the first; none for an empty library.
std::optional<uint64_t> start_playlist_id(const Store& store);

// The early read shares the processors with the making of the window, which the user waits for as much: on all of
// them, the read's gain went to the window's loss. Half, and at least one.
size_t start_cache_readers();

// None: there is no cache. Its views are worked out on the reading thread.
struct StartupCatalog {
  std::optional<Catalog> catalog;
  std::optional<CatalogViews> views;
};

class StartupRead {
 public:
  using ReadStore = std::function<Store(StoreLoadReport*)>;
  using ReadCache = std::function<std::optional<Catalog>(uint64_t playlist_id, const Source& source)>;

  // On this thread when no thread can be had.
  static std::shared_ptr<StartupRead> start(ReadStore read_store = {}, ReadCache read_cache = {});

  // A damaged file was already kept aside; waits for it. Only the first call
  // has it: later ones read anew.
  Store take_store(StoreLoadReport* report);

  // Waits for it. None when another playlist is asked for, or when it was
  // taken or could not be read: the caller then reads for itself.
  std::optional<StartupCatalog> take_cached_catalog(uint64_t playlist_id);

  // True once the cache read has ended without a catalogue (none, damaged, unreadable or no playlist), so no load
  // will deliver one from it. Doesn't wait.
  bool ended_without_catalog();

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
  bool cache_found_ = false;
  std::optional<uint64_t> cache_playlist_;
  std::optional<StartupCatalog> cache_;
};

}  // namespace kerno

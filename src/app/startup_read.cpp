/*
 * Reads the library and then the start playlist's cached catalogue on a background thread,
 * publishing each result under one mutex and waking waiters through one condition variable. start
 * fills in default readers, starts the helper workers and the thread, and returns a shared handle
 * that the thread also holds. take_store hands the read store to its first caller only;
 * take_cached_catalog waits for the store, then waits for the cache only when asked for the
 * playlist the read chose. ended_without_catalog checks the cache's outcome without blocking.
 */
#include "app/startup_read.hpp"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/memory.hpp"
#include "platform/parallel.hpp"
#include "util/test_report.hpp"

namespace kerno {

std::optional<uint64_t> start_playlist_id(const Store& store) {
  if (store.active_playlist()) return store.active;
  if (!store.playlists.empty()) return store.playlists.front().id;
  return std::nullopt;
}

// With one usable processor, 1 / 2 is 0 and max keeps one reader; with eight, four readers.
size_t start_cache_readers() { return std::max<size_t>(1, platform::usable_processors() / 2); }

std::shared_ptr<StartupRead> StartupRead::start(ReadStore read_store, ReadCache read_cache) {
  if (!read_store) read_store = [](StoreLoadReport* report) { return load_store(report); };
  if (!read_cache) {
    read_cache = [](uint64_t id, const Source& source) {
      return load_cached_catalog(id, source, start_cache_readers());
    };
  }
  // The constructor is private, so std::make_shared cannot reach it.
  std::shared_ptr<StartupRead> read(new StartupRead());
  // The readers' helpers, started before the window system's libraries load.
  start_workers(start_cache_readers() - 1);
  try {
    // Detached: a program that ends before the read does abandons it.
    std::thread([read, read_store, read_cache] { read->run(read_store, read_cache); }).detach();
  } catch (const std::system_error&) {
    // When no thread can be made, the read runs here, so every result is ready before start
    // returns.
    read->run(read_store, read_cache);
  }
  return read;
}

void StartupRead::run(const ReadStore& read_store, const ReadCache& read_cache) {
  std::optional<uint64_t> playlist;
  std::optional<Source> source;
  {
    // These locals are scoped to this block, so the lock is released before the waiters are
    // notified.
    std::optional<Store> store;
    StoreLoadReport report;
    std::exception_ptr failure;
    try {
      // Any throw from reading or from looking up the source is kept, to be rethrown to the first
      // caller of take_store.
      store = read_store(&report);
      playlist = start_playlist_id(*store);
      if (playlist) source = store->find_playlist(*playlist)->source;
    } catch (...) {
      failure = std::current_exception();
    }
    test_report::mark("store-read");
    std::lock_guard guard(lock_);
    store_ = std::move(store);
    report_ = std::move(report);
    store_failure_ = failure;
    store_ready_ = true;
    // Published together with the store, so take_cached_catalog can decide at once whether to wait
    // for the cache.
    cache_playlist_ = playlist;
  }
  changed_.notify_all();

  std::optional<StartupCatalog> cache;
  if (playlist) {
    try {
      StartupCatalog read{read_cache(*playlist, *source), std::nullopt};
      // Here rather than on the interface thread, while the window is made: within the read's share of the
      // processors, the rest left to the window's start.
      if (read.catalog) read.views = catalog_views(*read.catalog, start_cache_readers());
      cache = std::move(read);
    } catch (...) {
      // Left to the load job, which reads again and reports its own failure.
    }
  }
  test_report::mark("cache-read");
  {
    std::lock_guard guard(lock_);
    // Found only when the read returned a catalogue; a failed read and an empty result both count
    // as not found.
    cache_found_ = cache && cache->catalog;
    cache_ = std::move(cache);
    cache_ready_ = true;
  }
  changed_.notify_all();
}

Store StartupRead::take_store(StoreLoadReport* report) {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return store_ready_; });
  // A later call reads the library again, after releasing the lock.
  if (store_taken_) {
    guard.unlock();
    return load_store(report);
  }
  store_taken_ = true;
  if (store_failure_) std::rethrow_exception(store_failure_);
  if (report) *report = report_;
  // The held store is moved out and never handed over again.
  return std::move(*store_);
}

std::optional<StartupCatalog> StartupRead::take_cached_catalog(uint64_t playlist_id) {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return store_ready_; });
  // A different or absent playlist returns at once, without waiting for the cache read.
  if (cache_playlist_ != playlist_id) return std::nullopt;
  changed_.wait(guard, [this] { return cache_ready_; });
  // Clearing the playlist makes every later call return none.
  cache_playlist_.reset();
  return std::exchange(cache_, std::nullopt);
}

bool StartupRead::ended_without_catalog() {
  std::lock_guard guard(lock_);
  return cache_ready_ && !cache_found_;
}

}  // namespace kerno

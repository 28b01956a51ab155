/*
 * Reads and writes the library file and the per-playlist catalogue caches under data_dir().
 * Loading never fails: an unusable library is moved aside and a default Store returned. Cache
 * problems are dropped, since a missing cache only means fetching again.
 */
#include "store/library.hpp"

#include <system_error>

#include "catalog/sections.hpp"
#include "json/reader.hpp"
#include "model/json_form.hpp"
#include "platform/files.hpp"
#include "store/files.hpp"
#include "text/text.hpp"
#include "util/clock.hpp"

namespace kerno {
namespace fs = std::filesystem;

fs::path library_path() { return data_dir() / kLibraryFileName; }

Result<Store> parse_store(std::string_view bytes) {
  return read_document<Store>(bytes, [](JsonValue root) { return deserialize_store(root); });
}

namespace {

fs::path keep_damaged_file_aside(const fs::path& path) {
  fs::path aside = path;
  aside += ".damaged-" + std::to_string(unix_now());
  // If the timestamped name is taken, suffixes -1 to -99 follow; after the 99th the rename is
  // tried regardless.
  for (int attempt = 1; fs::exists(aside) && attempt < 100; ++attempt) {
    aside = path;
    aside += ".damaged-" + std::to_string(unix_now()) + "-" + std::to_string(attempt);
  }
  std::error_code error;
  fs::rename(path, aside, error);
  // An empty path tells the caller that the file could not be moved.
  return error ? fs::path() : aside;
}

}  // namespace

Store load_store(StoreLoadReport* report) {
  fs::path path = library_path();
  platform::ReadFailure failure;
  auto bytes = platform::read_whole_file(path, &failure);
  std::optional<Store> store;
  if (bytes) {
    auto parsed = parse_store(*bytes);
    if (parsed.ok()) store = std::move(parsed).value();
  }
  if (!store) {
    // A file that was read but did not parse, or that could not be read for a reason other than
    // absence (such as permissions), counts as damaged; a missing file is just a first start.
    bool damaged = bytes.has_value() || !failure.missing;
    if (damaged) {
      fs::path aside = keep_damaged_file_aside(path);
      if (report) {
        report->damaged = true;
        report->kept_aside_as = aside;
      }
    }
    store.emplace();
  }
  return std::move(*store);
}

Status save_store(const Store& store) {
  try {
    return write_atomic(library_path(), store_to_json(store));
  } catch (const std::exception& error) {
    // Exceptions from serialising or writing become a failed Status carrying their message, so
    // callers never see a throw.
    return fail(error.what());
  }
}

fs::path cached_catalog_path(uint64_t playlist_id) {
  return data_dir() / "cache" / ("playlist-" + std::to_string(playlist_id) + ".json");
}

std::optional<Catalog> load_cached_catalog(uint64_t playlist_id) {
  auto bytes = platform::read_whole_file(cached_catalog_path(playlist_id));
  if (!bytes) return std::nullopt;
  auto parsed = parse_catalog(*bytes, has_parser_padding(*bytes));
  // The raw file is freed as soon as parsing ends, not at return.
  bytes.reset();
  if (!parsed.ok()) return std::nullopt;
  return std::move(parsed).value();
}

void save_cached_catalog(uint64_t playlist_id, const Catalog& catalog) {
  try {
    (void)write_atomic(cached_catalog_path(playlist_id), catalog_to_json(catalog));
  } catch (const std::exception&) {
    // A cache that cannot be written is fetched again next time.
  }
}

void delete_cached_catalog(uint64_t playlist_id) {
  std::error_code error;
  fs::remove(cached_catalog_path(playlist_id), error);
}

void clear_cache() {
  std::error_code error;
  fs::remove_all(data_dir() / "cache", error);
}

}  // namespace kerno

/*
 * Loads and saves the library file and keeps two kinds of per-playlist file beside it, a cached
 * catalog under cache and a sizes file, both named by playlist id. load_store first clears
 * temporaries left by interrupted writes, then reads the library, sets a damaged file aside and
 * starts empty, and renumbers duplicate ids. Each cached catalog records an owner, the playlist id
 * with a SHA-256 of its source, so a cache written for another source or playlist is discarded on
 * read. A generation counter, bumped by clear_cache under the same mutex that guards cache writes,
 * lets a load begun before a clear skip writing its stale cache.
 */
#include "store/library.hpp"

#include <openssl/evp.h>

#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "catalog/sections.hpp"
#include "json/reader.hpp"
#include "model/json_form.hpp"
#include "platform/files.hpp"
#include "store/bookkeeping.hpp"
#include "store/files.hpp"
#include "text/ascii.hpp"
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
  // The name carries the current Unix seconds. When that name is taken, suffixes "-1" up to "-99"
  // are tried, and the last name tried is used.
  for (int attempt = 1; fs::exists(aside) && attempt < 100; ++attempt) {
    aside = path;
    aside += ".damaged-" + std::to_string(unix_now()) + "-" + std::to_string(attempt);
  }
  std::error_code error;
  fs::rename(path, aside, error);
  // An empty path tells the caller the file could not be moved.
  return error ? fs::path() : aside;
}

}  // namespace

namespace {

// extension includes the dot. With prefix "playlist-" and ".tmp", "playlist-12.tmp" gives 12 and
// "playlist-x.tmp" gives none.
std::optional<uint64_t> playlist_id_in_name(const fs::path& file, std::string_view prefix, std::string_view extension) {
  if (file.extension() != extension) return std::nullopt;
  const std::string stem = file.stem().string();
  if (!stem.starts_with(prefix)) return std::nullopt;
  const std::string_view digits = std::string_view(stem).substr(prefix.size());
  // Digits alone: "+7" names no playlist.
  if (!is_ascii_digits(digits)) return std::nullopt;
  return parse_unsigned_decimal(digits);
}

template <class Wanted>
std::vector<fs::path> files_named(const fs::path& folder, Wanted wanted) {
  // A missing or unreadable folder, or an error partway through, ends the listing with what was
  // found so far; no error is reported.
  std::error_code listing_failed;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(folder, listing_failed), end; !listing_failed && it != end;
       it.increment(listing_failed)) {
    if (wanted(it->path())) found.push_back(it->path());
  }
  return found;
}

}  // namespace

// Removes the "tmp" siblings that write_atomic leaves when the process stops between writing and
// replacing. Only names carrying a numeric id are removed, so other .tmp files in those folders
// stay.
void remove_leftover_temporaries() {
  std::error_code ignored;
  fs::remove(temporary_sibling(library_path()), ignored);
  const auto caches = files_named(data_dir() / "cache", [](const fs::path& file) {
    return playlist_id_in_name(file, "playlist-", ".tmp").has_value();
  });
  const auto sizes = files_named(data_dir(), [](const fs::path& file) {
    return playlist_id_in_name(file, "sizes_", ".tmp").has_value();
  });
  for (const auto& list : {caches, sizes}) {
    for (const fs::path& file : list) fs::remove(file, ignored);
  }
}

Store load_store(StoreLoadReport* report) {
  remove_leftover_temporaries();
  fs::path path = library_path();
  platform::ReadFailure failure;
  auto bytes = platform::read_whole_file(path, &failure);
  std::optional<Store> store;
  if (bytes) {
    auto parsed = parse_store(*bytes);
    if (parsed.ok()) store = std::move(parsed).value();
  }
  if (!store) {
    // A file that was read but did not parse, or that could not be read for any reason other than
    // being absent, counts as damaged. A missing file gives an empty store with nothing set aside.
    bool damaged = bytes.has_value() || !failure.missing;
    store.emplace();
    if (damaged) {
      fs::path aside = keep_damaged_file_aside(path);
      if (report) {
        report->damaged = true;
        report->kept_aside_as = aside;
      }
      // Ids start again at 1: the files of the lost playlists would pass for the new ones'.
      remove_files_of_no_playlist(*store);
    }
  }
  // Runs on every load, including on a fresh empty store, where it finds nothing.
  const size_t renumbered = renumber_duplicate_playlists(*store);
  if (report) report->renumbered = renumbered;
  return std::move(*store);
}

Status save_store(const Store& store) {
  // Serialising or writing may throw; the exception becomes a failed Status, so callers only ever
  // see a status.
  try {
    return write_atomic(library_path(), store_to_json(store));
  } catch (const std::exception& error) {
    return fail(error.what());
  }
}

fs::path cached_catalog_path(uint64_t playlist_id) {
  return data_dir() / "cache" / ("playlist-" + std::to_string(playlist_id) + ".json");
}

namespace {

std::string hex_of(const unsigned char* bytes, size_t size) {
  // Each byte becomes two lowercase digits, high half first, so a 32-byte SHA-256 gives 64
  // characters.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 15]);
  }
  return text;
}

CacheOwner cache_owner(uint64_t playlist_id, const Source& source) {
  std::string written;
  // The digest is taken over the source's compact JSON form. Any change to that form gives a
  // different owner, and the cache is dropped on its next read.
  JsonWriter w(written, JsonStyle::Compact);
  write_source(w, source);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // EVP_Digest returns 1 on success. A failure throws; save_cached_catalog catches it.
  if (EVP_Digest(written.data(), written.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("no SHA-256");
  }
  return CacheOwner{playlist_id, hex_of(digest, size)};
}

}  // namespace

std::optional<Catalog> load_cached_catalog(uint64_t playlist_id, const Source& source, size_t most_readers) {
  const fs::path path = cached_catalog_path(playlist_id);
  // A cache of another playlist is removed only while it is still the file that was read.
  auto holding = hold_writes_of(path);
  // The buffer gets SIMDJSON_PADDING extra bytes, the room the simdjson parser needs past the end
  // of its input.
  auto bytes = platform::read_whole_file_into_buffer(path, simdjson::SIMDJSON_PADDING);
  if (!bytes) return std::nullopt;
  auto parsed = read_cached_catalog(std::move(*bytes), most_readers);
  if (!parsed.ok()) return std::nullopt;  // damaged: the next save replaces it
  // An owner mismatch means the file was written for another source or for an earlier playlist
  // with this id; it is deleted rather than left to be read again.
  if (parsed->owner != cache_owner(playlist_id, source)) {
    std::error_code ignored;
    fs::remove(path, ignored);
    return std::nullopt;
  }
  return std::move(parsed->catalog);
}

bool playlist_files_exist(uint64_t playlist_id) {
  std::error_code error;
  for (const fs::path& file : {cached_catalog_path(playlist_id), step_sizes_path(playlist_id)}) {
    // The link itself counts, even when it leads nowhere.
    if (fs::exists(fs::symlink_status(file, error))) return true;
  }
  return false;
}

void remove_playlist_files(uint64_t playlist_id) {
  std::error_code ignored;
  fs::remove(cached_catalog_path(playlist_id), ignored);
  fs::remove(step_sizes_path(playlist_id), ignored);
}

void remove_files_of_no_playlist(const Store& store) {
  auto of_no_playlist = [&](std::string_view prefix, std::string_view extension) {
    // The inner lambda copies prefix and extension, which view string literals, and refers to
    // store, which outlives the listing.
    return [&store, prefix, extension](const fs::path& file) {
      const auto id = playlist_id_in_name(file, prefix, extension);
      // Only a file whose name carries a numeric id that no playlist in the store has is removed;
      // other names are left alone.
      return id && !store.find_playlist(*id);
    };
  };
  std::error_code ignored;
  for (const auto& list : {files_named(data_dir() / "cache", of_no_playlist("playlist-", ".json")),
                           files_named(data_dir(), of_no_playlist("sizes_", ".txt"))}) {
    for (const fs::path& file : list) fs::remove(file, ignored);
  }
}

namespace {

// Keeps a clear and a cache write from interleaving.
struct CacheClears {
  std::mutex lock;
  // The number of clears this run. A writer compares it with the value it took before loading.
  uint64_t count = 0;
};

CacheClears& cache_clears() {
  static CacheClears clears;
  return clears;
}

// When the free space can't be read (no data folder yet) the write is tried: it cleans up after itself.
bool leaves_room_for_library(uint64_t bytes) {
  std::error_code error;
  const fs::space_info space = fs::space(data_dir(), error);
  if (error) return true;
  // Needs bytes plus kSpaceKeptForLibrary free. Checking available >= bytes first keeps the
  // unsigned subtraction from wrapping when less is free than the cache needs.
  return space.available >= bytes && space.available - bytes >= kSpaceKeptForLibrary;
}

}  // namespace

uint64_t cache_generation() {
  CacheClears& clears = cache_clears();
  std::lock_guard guard(clears.lock);
  return clears.count;
}

void save_cached_catalog(uint64_t playlist_id, const Source& source, const Catalog& catalog,
                         std::optional<uint64_t> generation) {
  try {
    const CacheOwner owner = cache_owner(playlist_id, source);
    const std::string bytes = catalog_to_json(catalog, &owner);
    CacheClears& clears = cache_clears();
    // The lock is held through the write, so clear_cache cannot remove the folder between the
    // generation check and the write.
    std::lock_guard guard(clears.lock);
    // A clear since the caller took generation means the catalog may predate it, so nothing is
    // written. With no generation the check is skipped.
    if (generation && *generation != clears.count) return;
    const fs::path path = cached_catalog_path(playlist_id);
    // A cache that would eat into the space kept for the library is not written.
    if (!leaves_room_for_library(bytes.size())) return;
    (void)write_atomic(path, bytes);
  } catch (const std::exception&) {
    // A cache that cannot be written is fetched again next time.
  }
}

// Errors, including an absent file, are ignored.
void delete_cached_catalog(uint64_t playlist_id) {
  std::error_code error;
  fs::remove(cached_catalog_path(playlist_id), error);
}

Status clear_cache() {
  const fs::path folder = data_dir() / "cache";
  CacheClears& clears = cache_clears();
  std::lock_guard guard(clears.lock);
  // The count rises before the removal, so a writer whose generation predates this call is refused
  // even after the lock is released. A missing cache folder is no error: remove_all of an absent
  // path reports none.
  ++clears.count;
  std::error_code error;
  fs::remove_all(folder, error);
  if (error) return fail("Couldn't delete " + folder.string() + ": " + error.message());
  return {};
}

}  // namespace kerno

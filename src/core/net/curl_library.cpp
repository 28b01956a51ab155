/*
 * Opens libcurl by name at run time, refuses a copy older than kOldestCurl, gathers its functions
 * into a CurlLibrary, initialises it and keeps it loaded for the process. curl_library() does this
 * once, inside a function-local static, and caches the outcome, whether a usable library or a
 * failure sentence built by unusable_curl. Before loading, it waits while a start hold set by
 * hold_network_start is in force, until release_network_start or the hold's time, whichever comes
 * first. The file name is read only at that first call, so set_curl_library_file must come before
 * any request.
 */
#include "net/curl_library.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "net/http.hpp"
#include "platform/dynamic_library.hpp"

namespace kerno {

namespace {

// `until` empty means no hold; set, the hold lasts until that time unless released earlier, and
// `released` wakes anyone waiting on it.
struct StartHold {
  std::mutex mutex;
  std::condition_variable released;
  std::optional<std::chrono::steady_clock::time_point> until;
};

// A function-local static, so the hold exists from its first use on whichever thread calls.
StartHold& start_hold() {
  static StartHold hold;
  return hold;
}

// On failure `out` keeps its value and the loader's error is passed on.
template <class Function>
Status resolve(const platform::DynamicLibrary& library, const char* name, Function*& out) {
  Result<void*> address = library.symbol(name);
  if (!address) return fail(address.error());
  out = reinterpret_cast<Function*>(*address);
  return {};
}

// Each byte of the packed number is one part: 0x075500 gives 7, 0x55 = 85 and 0, so "7.85.0".
std::string version_text(unsigned number) {
  return std::to_string(number >> 16 & 0xFF) + "." + std::to_string(number >> 8 & 0xFF) + "." +
         std::to_string(number & 0xFF);
}

// Guards `library_file`, which tests may set from another thread.
std::mutex library_file_lock;
std::string library_file = platform::kLibcurlFileName;

}  // namespace

Result<CurlLibrary> load_curl(const std::string& file) {
  Result<platform::DynamicLibrary> library = platform::DynamicLibrary::open_by_name(file);
  if (!library) return fail(unusable_curl("it could not be loaded (" + library.error() + ")."));
  // An older library lacks options the requests rely on (only http and https, no proxy from the environment) and
  // would refuse them; asked first, so it is named as too old rather than as missing a symbol.
  curl_version_info_data* (*version_info)(CURLversion) = nullptr;
  if (!resolve(*library, "curl_version_info", version_info)) return fail(unusable_curl("it lacks curl_version_info."));
  const curl_version_info_data* version = version_info(CURLVERSION_NOW);
  if (!version) return fail(unusable_curl("it does not tell its version."));
  // The packed number orders like the version, so one integer comparison suffices.
  if (version->version_num < kOldestCurl) {
    return fail(unusable_curl("version " + version_text(version->version_num) + " was found, Kerno needs " +
                         version_text(kOldestCurl) + " or newer."));
  }
  CurlLibrary api;
  CURLcode (*global_init)(long) = nullptr;
  // Every lookup runs before any is checked; the loop below then names the first missing symbol in
  // this order. `global_init` is used once here and not kept in `api`.
  const std::pair<const char*, Status> symbols[] = {
      {"curl_global_init", resolve(*library, "curl_global_init", global_init)},
      {"curl_easy_init", resolve(*library, "curl_easy_init", api.easy_init)},
      {"curl_easy_cleanup", resolve(*library, "curl_easy_cleanup", api.easy_cleanup)},
      {"curl_easy_setopt", resolve(*library, "curl_easy_setopt", api.easy_setopt)},
      {"curl_easy_getinfo", resolve(*library, "curl_easy_getinfo", api.easy_getinfo)},
      {"curl_easy_perform", resolve(*library, "curl_easy_perform", api.easy_perform)},
      {"curl_easy_strerror", resolve(*library, "curl_easy_strerror", api.easy_strerror)},
      {"curl_easy_header", resolve(*library, "curl_easy_header", api.easy_header)},
      {"curl_slist_append", resolve(*library, "curl_slist_append", api.slist_append)},
      {"curl_slist_free_all", resolve(*library, "curl_slist_free_all", api.slist_free_all)},
      {"curl_multi_init", resolve(*library, "curl_multi_init", api.multi_init)},
      {"curl_multi_cleanup", resolve(*library, "curl_multi_cleanup", api.multi_cleanup)},
      {"curl_multi_setopt", resolve(*library, "curl_multi_setopt", api.multi_setopt)},
      {"curl_multi_add_handle", resolve(*library, "curl_multi_add_handle", api.multi_add_handle)},
      {"curl_multi_remove_handle", resolve(*library, "curl_multi_remove_handle", api.multi_remove_handle)},
      {"curl_multi_perform", resolve(*library, "curl_multi_perform", api.multi_perform)},
      {"curl_multi_poll", resolve(*library, "curl_multi_poll", api.multi_poll)},
      {"curl_multi_info_read", resolve(*library, "curl_multi_info_read", api.multi_info_read)}};
  for (const auto& [name, status] : symbols) {
    if (!status) return fail(unusable_curl("it lacks " + std::string(name) + "."));
  }
  // Since 7.84 the global set-up may run while other threads work, which is how it runs here.
  if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return fail(unusable_curl("it could not start."));
  // Its handles and the TLS library's state live until the process ends.
  library->keep_loaded_for_process();
  return api;
}

std::string unusable_curl(std::string_view cause) {
  return "Kerno couldn't use the system's HTTP library (libcurl): " + std::string(cause);
}

void set_curl_library_file(std::string file) {
  std::lock_guard hold(library_file_lock);
  library_file = std::move(file);
}

// Replaces any earlier hold, so a later call can lengthen or shorten it.
void hold_network_start(std::chrono::milliseconds limit) {
  StartHold& hold = start_hold();
  std::lock_guard lock(hold.mutex);
  hold.until = std::chrono::steady_clock::now() + limit;
}

// Cleared under the lock, then waiters are woken after it is dropped.
void release_network_start() {
  StartHold& hold = start_hold();
  {
    std::lock_guard lock(hold.mutex);
    hold.until.reset();
  }
  hold.released.notify_all();
}

bool network_start_held() {
  StartHold& hold = start_hold();
  std::lock_guard lock(hold.mutex);
  // A hold whose time has passed counts as released even though `until` is still set.
  return hold.until && std::chrono::steady_clock::now() < *hold.until;
}

void wait_for_network_start() {
  StartHold& hold = start_hold();
  std::unique_lock lock(hold.mutex);
  if (!hold.until) return;
  // The limit is taken once, so a hold set again during the wait does not lengthen it.
  const std::chrono::steady_clock::time_point limit = *hold.until;
  hold.released.wait_until(lock, limit, [&] { return !hold.until; });
}

const Result<CurlLibrary>& curl_library() {
  // Static initialisation runs once; callers on other threads wait for it, and a failure stays
  // cached for the process.
  static const Result<CurlLibrary> library = [] {
    wait_for_network_start();
    std::string file;
    {
      std::lock_guard hold(library_file_lock);
      file = library_file;
    }
    return load_curl(file);
  }();
  return library;
}

}  // namespace kerno

#include "net/curl_library.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "net/http.hpp"
#include "platform/dynamic_library.hpp"

namespace kerno {

namespace {

struct StartHold {
  std::mutex mutex;
  std::condition_variable released;
  std::optional<std::chrono::steady_clock::time_point> until;
};

StartHold& start_hold() {
  static StartHold hold;
  return hold;
}

template <class Function>
Status resolve(const platform::DynamicLibrary& library, const char* name, Function*& out) {
  Result<void*> address = library.symbol(name);
  if (!address) return fail(address.error());
  out = reinterpret_cast<Function*>(*address);
  return {};
}

Result<CurlLibrary> load_curl() {
  wait_for_network_start();
  Result<platform::DynamicLibrary> library = platform::DynamicLibrary::open_by_name(platform::kLibcurlFileName);
  if (!library) return fail("Network Error: the HTTP library could not be loaded (" + library.error() + ")");
  CurlLibrary api;
  CURLcode (*global_init)(long) = nullptr;
  for (Status status : {resolve(*library, "curl_global_init", global_init),
                        resolve(*library, "curl_easy_init", api.easy_init),
                        resolve(*library, "curl_easy_cleanup", api.easy_cleanup),
                        resolve(*library, "curl_easy_setopt", api.easy_setopt),
                        resolve(*library, "curl_easy_getinfo", api.easy_getinfo),
                        resolve(*library, "curl_easy_perform", api.easy_perform),
                        resolve(*library, "curl_easy_strerror", api.easy_strerror),
                        resolve(*library, "curl_easy_header", api.easy_header),
                        resolve(*library, "curl_slist_append", api.slist_append),
                        resolve(*library, "curl_slist_free_all", api.slist_free_all)}) {
    if (!status) return fail("Network Error: the HTTP library is too old (" + status.error() + ")");
  }
  // Since 7.84 the global set-up may run while other threads work, which is how it runs here.
  if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return fail("Network Error: the HTTP library could not start");
  // Its handles and the TLS library's state live until the process ends.
  library->keep_loaded_for_process();
  return api;
}

}  // namespace

void hold_network_start(std::chrono::milliseconds limit) {
  StartHold& hold = start_hold();
  std::lock_guard lock(hold.mutex);
  hold.until = std::chrono::steady_clock::now() + limit;
}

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
  return hold.until && std::chrono::steady_clock::now() < *hold.until;
}

void wait_for_network_start() {
  StartHold& hold = start_hold();
  std::unique_lock lock(hold.mutex);
  if (!hold.until) return;
  const std::chrono::steady_clock::time_point limit = *hold.until;
  hold.released.wait_until(lock, limit, [&] { return !hold.until; });
}

const Result<CurlLibrary>& curl_library() {
  static const Result<CurlLibrary> library = load_curl();
  return library;
}

}  // namespace kerno

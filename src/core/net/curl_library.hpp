#pragma once
// libcurl is opened at the first transfer, not linked: it and the two dozen libraries it needs would otherwise be
// mapped and relocated before the window can open, though a start from the cache sends nothing.

#include <curl/curl.h>

#include <string>
#include <string_view>

#include "util/result.hpp"

namespace kerno {

struct CurlLibrary {
  CURL* (*easy_init)() = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  CURLHcode (*easy_header)(CURL*, const char*, size_t, unsigned int, int, curl_header**) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;
  // Several transfers at once over shared connections (the look at a stream and the lists it names).
  CURLM* (*multi_init)() = nullptr;
  CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
  CURLMcode (*multi_setopt)(CURLM*, CURLMoption, ...) = nullptr;
  CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
  CURLMcode (*multi_poll)(CURLM*, curl_waitfd*, unsigned int, int, int*) = nullptr;
  CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
};

// The oldest libcurl that has every option the requests set (CURLOPT_PROTOCOLS_STR came with 7.85.0).
inline constexpr unsigned kOldestCurl = 0x075500;

// Loaded and initialised once for the process, from any thread; or why it could not be, as a whole sentence
// ("Kerno couldn't use the system's HTTP library (libcurl): ...").
const Result<CurlLibrary>& curl_library();

// Opens the libcurl in `file` (a name the loader searches for, or a path), checks its version and symbols and
// initialises it; or the sentence saying why it cannot be used.
Result<CurlLibrary> load_curl(const std::string& file);

// "Kerno couldn't use the system's HTTP library (libcurl): " and the cause, a sentence of its own.
std::string unusable_curl(std::string_view cause);

// For tests: the file the first request opens instead of the system's libcurl. Set it before any request.
void set_curl_library_file(std::string file);

}  // namespace kerno

#pragma once
// libcurl is opened at the first transfer, not linked: it and the two dozen libraries it needs would otherwise be
// mapped and relocated before the window can open, though a start from the cache sends nothing.

#include <curl/curl.h>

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
};

// Loaded and initialised once for the process, from any thread; or why it could not be.
const Result<CurlLibrary>& curl_library();

}  // namespace kerno

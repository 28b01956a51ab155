// Stand-ins for the system's libcurl, one per way it can be unusable: too old
// (STUB_TOO_OLD), without a symbol the requests need (STUB_WITHOUT_HEADER), or
// one that refuses the protocols setting (the recording one: it claims a recent
// version and would answer every request with an empty body).
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#include <cstdarg>

namespace {

char handle_storage;
curl_slist list_storage;

#ifdef STUB_TOO_OLD
constexpr unsigned kVersion = 0x075400;
const char kVersionText[] = "7.84.0";
#else
constexpr unsigned kVersion = 0x075801;
const char kVersionText[] = "7.88.1";
#endif

curl_version_info_data version_data = [] {
  curl_version_info_data data{};
  data.age = CURLVERSION_NOW;
  data.version = kVersionText;
  data.version_num = kVersion;
  data.host = "stub";
  return data;
}();

}  // namespace

extern "C" {

curl_version_info_data* curl_version_info(CURLversion) { return &version_data; }
CURLcode curl_global_init(long) { return CURLE_OK; }
CURL* curl_easy_init() { return &handle_storage; }
void curl_easy_cleanup(CURL*) {}
CURLcode curl_easy_setopt(CURL*, CURLoption option, ...) {
  return option == CURLOPT_PROTOCOLS_STR ? CURLE_UNKNOWN_OPTION : CURLE_OK;
}
CURLcode curl_easy_getinfo(CURL*, CURLINFO, ...) { return CURLE_OK; }
CURLcode curl_easy_perform(CURL*) { return CURLE_OK; }
const char* curl_easy_strerror(CURLcode) { return "An unknown option was passed in to libcurl"; }
#ifndef STUB_WITHOUT_HEADER
CURLHcode curl_easy_header(CURL*, const char*, size_t, unsigned int, int, curl_header**) {
  return CURLHE_MISSING;
}
#endif
curl_slist* curl_slist_append(curl_slist*, const char*) { return &list_storage; }
void curl_slist_free_all(curl_slist*) {}
CURLM* curl_multi_init() { return &handle_storage; }
CURLMcode curl_multi_cleanup(CURLM*) { return CURLM_OK; }
CURLMcode curl_multi_setopt(CURLM*, CURLMoption, ...) { return CURLM_OK; }
CURLMcode curl_multi_add_handle(CURLM*, CURL*) { return CURLM_OK; }
CURLMcode curl_multi_remove_handle(CURLM*, CURL*) { return CURLM_OK; }
CURLMcode curl_multi_perform(CURLM*, int* running) {
  *running = 0;
  return CURLM_OK;
}
CURLMcode curl_multi_poll(CURLM*, curl_waitfd*, unsigned int, int, int*) { return CURLM_OK; }
CURLMsg* curl_multi_info_read(CURLM*, int* left) {
  *left = 0;
  return nullptr;
}

}  // extern "C"

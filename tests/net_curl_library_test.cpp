// An HTTP library that cannot be used is named as such, with its cause, never
// as a network failure that sends the user to check their connection.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "net/curl_library.hpp"
#include "net/http.hpp"

namespace kerno {
namespace {

constexpr std::string_view kUnusable = "Kerno couldn't use the system's HTTP library (libcurl): ";

TEST(CurlLibrary, AnUnusableLibraryGetsASentenceOfItsOwn) {
  struct Case {
    const char* what;
    std::string file;
    std::string sentence;  // empty: it loads
  };
  const Case cases[] = {
      {"missing", "/nonexistent/libcurl.so.4",
       std::string(kUnusable) + "it could not be loaded (/nonexistent/libcurl.so.4: cannot open shared object file: "
                                "No such file or directory)."},
      {"too old", KERNO_STUB_CURL_TOO_OLD,
       std::string(kUnusable) + "version 7.84.0 was found, Kerno needs 7.85.0 or newer."},
      {"without a symbol", KERNO_STUB_CURL_WITHOUT_HEADER, std::string(kUnusable) + "it lacks curl_easy_header."},
      {"recent, with every symbol", KERNO_STUB_CURL_REFUSING_PROTOCOLS, ""},
  };
  for (const Case& c : cases) {
    const Result<CurlLibrary> library = load_curl(c.file);
    EXPECT_EQ(library.ok() ? "" : library.error(), c.sentence) << c.what;
  }
}

// A library that refuses a setting a safety rule depends on (only http and https may be fetched) fails the request
// unsent, rather than sending it without the rule. The first request of the process opens the stand-in.
TEST(CurlLibrary, ASettingRefusedFailsTheRequest) {
  set_curl_library_file(KERNO_STUB_CURL_REFUSING_PROTOCOLS);
  const auto body = http_get("http://127.0.0.1:9/get.php?username=u&password=secret", 1000,
                             std::chrono::seconds(5), no_progress(), no_progress());
  ASSERT_FALSE(body.ok()) << "sent without the rule";
  EXPECT_EQ(body.error(), std::string(kUnusable) +
                              "it refused CURLOPT_PROTOCOLS_STR (An unknown option was passed in to libcurl).");
}

}  // namespace
}  // namespace kerno

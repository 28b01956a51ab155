// Every sentence that names a server names it one way: scheme, host and port, never the login, path or query an
// address may hold.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "cloud/pairing.hpp"
#include "json/dynamic.hpp"
#include "net/http.hpp"
#include "players/playback.hpp"
#include "support/fake_provider.hpp"
#include "updater/update.hpp"

namespace kerno {
namespace {

TEST(ServerSentences, NameTheServerByItsSchemeHostAndPort) {
  int port;
  {
    testing::FakeProvider gone;
    port = gone.port();
  }
  const std::string server = "http://127.0.0.1:" + std::to_string(port);
  const std::string login = "http://joe:s3cret@127.0.0.1:" + std::to_string(port);
  auto error_of = [](const auto& result) { return result.ok() ? std::string() : result.error(); };
  UpdateInfo update{"9.9.9", login + "/dl/s3cret/setup.exe?token=s3cret", "", "c2lnbmF0dXJl"};
  InstallerPolicy policy;
  policy.public_key_hex = std::string(64, '0');
  policy.require_https = false;
  const struct {
    const char* what;
    std::function<std::string()> sentence;
  } cases[] = {
      {"load",
       [&] {
         return error_of(http_get_json(login + "/player_api.php?username=joe&password=s3cret", no_progress(),
                                       no_progress()));
       }},
      {"playlist",
       [&] {
         return error_of(
             http_get_playlist(login + "/get.php?username=joe&password=s3cret", no_progress(), no_progress()));
       }},
      {"playback",
       [&] {
         return stream_failure_cause(login + "/live/joe/s3cret/1.ts", {AddressCheck::Outcome::Refused}).value_or("");
       }},
      {"playback look", [&] {
         const std::string url = login + "/live/joe/s3cret/1.ts";
         return stream_failure_cause(url, check_address(url, kAddressCheckDeadline, kStreamUserAgent)).value_or("");
       }},
      {"pairing", [&] { return error_of(fetch_device_status(server, "s3cret")); }},
      {"update check", [&] { return error_of(check_for_update(server)); }},
      {"update download",
       [&] { return error_of(download_update(update, std::make_shared<UpdateDownloadProgress>(), policy)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string sentence = c.sentence();
    EXPECT_NE(sentence.find(server), std::string::npos) << sentence;
    for (const char* hidden : {"joe", "s3cret", "player_api", "get.php", "/live/", "/api/", "/updates/", "/dl/", "?"}) {
      EXPECT_EQ(sentence.find(hidden), std::string::npos) << hidden << " in " << sentence;
    }
  }
}

}  // namespace
}  // namespace kerno

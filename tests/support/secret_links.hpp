#pragma once
// Links that carry a login, in every form met so far, for the tests that
// follow a link to the screen, a notice, the report and the editor.

#include <string>
#include <string_view>
#include <vector>

namespace kerno::testing {

inline constexpr std::string_view kLinkPassword = "Pa55wordX";

// Each form on `host` ("127.0.0.1:9"), its password kLinkPassword.
inline std::vector<std::string> secret_links(std::string_view host) {
  const std::string h(host), p(kLinkPassword);
  return {
      "http://" + h + "/get.php?username=joe#password=" + p,
      "http://" + h + "/get.php?username=joe%26password=" + p,
      "http://" + h + "//live/joe/" + p + "/1.ts",
      "http://" + h + "/joe/" + p + "/7",
      "http://" + h + "/list.m3u?passwd=" + p,
      "http://" + h + "/list.m3u?pw=" + p,
      "http://" + h + "/hls/joe/" + p + "/1.m3u8",
      "http://joe:" + p + "@" + h + "/list.m3u",
      "http://" + p + "@" + h + "/list.m3u",
      "http://" + h + "/get.php?username=joe&PASSWORD=" + p + "&type=m3u",
      "http://" + h + "/list.m3u?user=joe&pass=" + p,
      "http://" + h + "/list.m3u?Pwd=" + p,
      "http://" + h + "/joe/" + p + "/list",
      "http://" + h + "/playlist/joe/" + p + "/m3u_plus",
      "http://" + h + "/live/joe/" + p + "/1.ts",
      "http://" + h + "/timeshift/joe/" + p + "/60/2024-01-01:10-00/5.ts",
      "http://" + h + "/movie/joe/" + p + "/9.mkv?token=" + p,
  };
}

}  // namespace kerno::testing

/*
 * Checks parse_xtream_link against a table of playlist links. Each link either yields a server
 * base, username and password, or is rejected with nullopt. The cases cover trimming of
 * surrounding whitespace, either parameter order, the later of a repeated key winning, empty
 * values, and values that contain "=". Links are rejected for an empty or bare query pair, a
 * script name in other case or with another name, or a missing password.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "xtream/xtream_link.hpp"

namespace kerno {
namespace {

// The base keeps any path before the script name, as "/sub" in the second case, and drops the
// script and its query.
TEST(XtreamLink, Table) {
  const struct {
    const char* link;
    std::optional<XtreamLink> expected;
  } cases[] = {
      {"http://host:8080/get.php?username=u&password=p&type=m3u_plus&output=ts",
       XtreamLink{"http://host:8080", "u", "p"}},
      {"  https://host/sub/player_api.php?password=p&username=u \n", XtreamLink{"https://host/sub", "u", "p"}},
      {"http://h/get.php?username=a&password=b&username=c", XtreamLink{"http://h", "c", "b"}},
      {"http://h/get.php?username=&password=", XtreamLink{"http://h", "", ""}},
      {"http://h/get.php?username=x=y&password=p", XtreamLink{"http://h", "x=y", "p"}},
      // Logins are percent-decoded; a lone "%" or an escape that is not UTF-8 stays as written.
      {"http://h/get.php?username=a%40b&password=", XtreamLink{"http://h", "a@b", ""}},
      {"http://h/get.php?username=%D0%AF%2B&password=100%&x=%zz", XtreamLink{"http://h", "Я+", "100%"}},
      {"http://h/get.php?username=%FF&password=a+b", XtreamLink{"http://h", "%FF", "a+b"}},
      {"http://h/get.php?username=u&password=p&", std::nullopt},
      {"http://h/get.php?username=u&&password=p", std::nullopt},
      {"http://h/get.php?username=u", std::nullopt},
      {"http://h/GET.PHP?username=u&password=p", std::nullopt},
      {"http://h/get.php", std::nullopt},
      {"http://h/playlist.m3u?username=u&password=p", std::nullopt},
      {"http://h/get.php?username=u&password=p&flag", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_xtream_link(c.link), c.expected) << c.link;
}

}  // namespace
}  // namespace kerno

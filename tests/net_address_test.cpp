#include <gtest/gtest.h>

#include "net/address.hpp"

namespace kerno {
namespace {

TEST(NetAddress, TheHostOfAnAddressNeverShowsItsUser) {
  // The host as a label shows it (with its port) and as a sentence or an
  // e-mail address names it (without); neither ever shows a user or password.
  struct Case {
    const char* text;
    const char* host;
    const char* name;
  } cases[] = {
      {"http://user@tv.example:8080/path/x?y=1", "tv.example:8080", "tv.example"},
      {"http://anna:s3cret@tv.example/list.m3u", "tv.example", "tv.example"},
      {"http://joe:s3cret@tv.example:8080/live/joe/s3cret/1.ts", "tv.example:8080", "tv.example"},
      {"http://joe:p@ss@tv.example/1.ts", "tv.example", "tv.example"},
      {"tv.example/get.php", "tv.example", "tv.example"},
      {"tv.example:81/get.php", "tv.example:81", "tv.example"},
      {"https://tv.example?user=1", "tv.example", "tv.example"},
      {"https://tv.example:8443#top", "tv.example:8443", "tv.example"},
      {"HTTP://TV.Example", "TV.Example", "TV.Example"},
      {"http://joe:pw@[2001:db8::1]:8080/1.ts", "[2001:db8::1]:8080", "[2001:db8::1]"},
      {"http://[::1]/1.ts", "[::1]", "[::1]"},
      {"udp://@239.0.0.1:1234", "239.0.0.1:1234", "239.0.0.1"},
      // What is not a host is not shown: a password with an unescaped "/"
      // would be read as one.
      {"http://joe:pa/ss@tv.example/list", "\u2026", "\u2026"},
      {"http://joe:pa ss@tv.example/list", "tv.example", "tv.example"},
      {"http://tv.example:80x/a", "\u2026", "\u2026"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(url_host(c.text), c.host) << c.text;
    EXPECT_EQ(url_host_name(c.text), c.name) << c.text;
  }
}

}  // namespace
}  // namespace kerno

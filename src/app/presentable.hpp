#pragma once
// How an address reaches the screen, a notice, the test report or a log:
// every view that shows one goes through here. A provider's login may sit
// anywhere in an address, in forms no list of patterns can foresee, so text
// names a server only, and a field that must hold a whole saved link shows
// its path and query masked until the user asks for them.

#include <string>
#include <string_view>

namespace kerno {

// Every address ("scheme://...") cut to its server as `server_address` names
// it; what follows a cut address up to the next white space goes with it.
std::string presentable_text(std::string_view text);

// False only for a link sure to hold no login: its server as `server_address`
// names it, then nothing, or one playlist file of the server's top folder
// with a short plain name ("/list.m3u"). Anything else may hold one: user
// info, a query, a fragment, an escape, a folder, a long or numbered name.
bool link_may_hold_login(std::string_view link);

// A link that may hold a login, until the user asks for it: the server, then
// a fixed run of dots in place of everything else. Any other link as it is.
std::string masked_link(std::string_view link);

}  // namespace kerno

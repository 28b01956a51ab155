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

// Before the eye is clicked: the server, then a fixed run of dots in place of
// everything else. A link that is its server alone shows as it is.
std::string masked_link(std::string_view link);

}  // namespace kerno

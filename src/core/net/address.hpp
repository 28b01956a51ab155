#pragma once
// A provider's login may sit anywhere after the host (user info, path, query, fragment, in forms no rule can
// list), so a sentence names an address by its scheme, host and port alone.

#include <optional>
#include <string>
#include <string_view>

namespace kerno {

// A registered name (letters, digits, "-._~", escapes, UTF-8) or bracketed IP literal, optional ":port" up to 5 digits.
bool is_well_formed_host(std::string_view host);
// After "://" up to the first '/', '?', '#' or '\\', with its port but without "user:password@" (so never a
// password); "…" when that is not a well-formed host. The one reading of a host: `server_address`, which names a
// server in sentences, is built on it.
std::string url_host(std::string_view text);
// Without the port (an IPv6 address keeps its brackets): a domain for an e-mail address. Sentences name a server by
// `server_address` instead.
std::string url_host_name(std::string_view text);

// Lower-cased, as players read it: a letter, then letters, digits, "+", "-" or ".", then "://". None: a path.
std::optional<std::string> address_scheme(std::string_view address);

// A scheme Kerno's own player opens over the network (http, https, rtmp, rtsp, udp, mms, srt and their kin); the
// one rule for where an address, or an entry of a list, may lead.
bool is_network_stream_scheme(std::string_view scheme);

// "http://tv.example:8080" for any address on that server. A malformed host is not shown ("http://…"); an address
// without a scheme is named by its host and port alone.
std::string server_address(std::string_view address);
// `server_address` without its scheme ("tv.example:8080"; a text that is no address as typed, up to its path): a
// server named beside other words, as a playlist's card names it.
std::string server_name(std::string_view address);

}  // namespace kerno

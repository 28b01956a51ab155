#pragma once
// How the answers of an Xtream Codes server are obtained: over HTTP for a
// real load, or from saved bodies for a load without sockets (the
// benchmarks, the tests).

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "json/json_fwd.hpp"
#include "net/http.hpp"
#include "util/result.hpp"

namespace kerno {

// How the body of one answer is obtained: over HTTP (`http_get` with the
// limits of `http_get_json`) for a live load; saved answers, for a load
// without sockets, through another function with the same contract
// (callbacks and error sentences included). The reader decides how to read
// the body: a tree for small answers (`fetch_json`), one pass for the lists.
using XtreamFetch = std::function<Result<std::string>(const std::string& address, const ByteCallback& on_total,
                                                      const ByteCallback& on_bytes)>;
const XtreamFetch& http_fetch();
// The answer read as `http_get_json` reads it.
Result<Json> fetch_json(const XtreamFetch& fetch, const std::string& address, const ByteCallback& on_total,
                        const ByteCallback& on_bytes);

// Answer bodies by action ("" is the login), as a provider sent them.
using SavedAnswers = std::map<std::string, std::string>;
// A fetch that answers from saved bodies instead of sockets, with the same
// progress callbacks and sentences as a live answer; an action without a
// body gives the HTTP 404 sentence. Each body is handed out once.
XtreamFetch saved_answers_fetch(SavedAnswers answers);
// The action named in a request address ("" when it has none).
std::string xtream_action_of(std::string_view address);

}  // namespace kerno

#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "json/json_fwd.hpp"
#include "net/http.hpp"
#include "util/result.hpp"

namespace kerno {

// Saved answers (benchmarks, tests) keep the live fetch's contract, callbacks
// and sentences included.
using XtreamFetch = std::function<Result<std::string>(const std::string& address, const ByteCallback& on_total,
                                                      const ByteCallback& on_bytes)>;
const XtreamFetch& http_fetch();
Result<Json> fetch_json(const XtreamFetch& fetch, const std::string& address, const ByteCallback& on_total,
                        const ByteCallback& on_bytes);

using SavedAnswers = std::map<std::string, std::string>;
// An action without a body gives the HTTP 404 sentence; each body is handed
// out once.
XtreamFetch saved_answers_fetch(SavedAnswers answers);
std::string xtream_action_of(std::string_view address);

}  // namespace kerno

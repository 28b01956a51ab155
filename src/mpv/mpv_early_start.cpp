/*
 * Starts the player core on a detached worker so the caller can do other work, then hands the
 * outcome over exactly once. `start` launches `run`, which waits for the start values, starts the
 * core, publishes init_, outcome_ and done_ under lock_ and wakes any waiter. `take` blocks until
 * done_, gives the outcome only to the first caller and only for matching values. start_mpv uses
 * that outcome or starts a core itself, then attaches it to the host.
 */
#include "mpv/mpv_early_start.hpp"

#include <system_error>
#include <thread>
#include <utility>

#include "util/test_report.hpp"

namespace kerno {

std::shared_ptr<MpvEarlyStart> MpvEarlyStart::start(WaitInit wait_init, StartCore start_core) {
  if (!start_core) start_core = [](const MpvInit& init) { return Mpv::start_core(init); };
  // The thread holds its own shared_ptr copy, so the object outlives the caller's handle while the
  // worker runs.
  std::shared_ptr<MpvEarlyStart> early(new MpvEarlyStart());
  try {
    // Detached: a program that ends before the start does abandons it.
    std::thread([early, wait_init, start_core] { early->run(wait_init, start_core); }).detach();
  } catch (const std::system_error&) {
    // With no thread, done_ is set and no outcome is stored, so `take` returns none at once
    // instead of waiting forever.
    std::lock_guard guard(early->lock_);
    early->done_ = true;  // the App starts the player itself
  }
  return early;
}

void MpvEarlyStart::run(const WaitInit& wait_init, const StartCore& start_core) {
  std::optional<MpvInit> init;
  std::optional<Result<MpvCore>> outcome;
  try {
    // No wait function, or no values from it: outcome stays empty and only done_ is published.
    init = wait_init ? wait_init() : std::nullopt;
    if (init) outcome.emplace(start_core(*init));
  } catch (...) {
    // Left to the App, which starts the player itself and reports its failure.
    outcome.reset();
  }
  test_report::mark("mpv-core");
  {
    std::lock_guard guard(lock_);
    init_ = init;
    outcome_ = std::move(outcome);
    done_ = true;
  }
  changed_.notify_all();
}

std::optional<Result<MpvCore>> MpvEarlyStart::take(const MpvInit& init) {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return done_; });
  // A second call gets none even though done_ stays true.
  if (taken_) return std::nullopt;
  taken_ = true;
  std::optional<Result<MpvCore>> outcome = std::exchange(outcome_, std::nullopt);
  // With other start values, a core that did start is discarded rather than handed over.
  if (!outcome || init_ != init) {
    if (outcome && outcome->ok()) outcome->value().discard();
    return std::nullopt;
  }
  return outcome;
}

namespace {

Result<Mpv> attach_started(std::optional<Result<MpvCore>> core, MpvHost host) {
  // `core` must be engaged; both start_mpv overloads ensure this by starting a core when `take`
  // gives none.
  if (!core->ok()) return fail(core->error());
  return Mpv::attach(std::move(*core).value(), std::move(host));
}

}  // namespace

Result<Mpv> start_mpv(MpvEarlyStart* early, const MpvInit& init, MpvHost host) {
  // An early failure is returned as is; only a missing outcome leads to a second start here.
  std::optional<Result<MpvCore>> core = early ? early->take(init) : std::nullopt;
  if (!core) core.emplace(Mpv::start_core(init));
  return attach_started(std::move(core), std::move(host));
}

Result<Mpv> start_mpv(MpvEarlyStart* early, const LibmpvSearch& search, const MpvInit& init, MpvHost host) {
  std::optional<Result<MpvCore>> core = early ? early->take(init) : std::nullopt;
  if (!core) core.emplace(Mpv::start_core(search, init));
  return attach_started(std::move(core), std::move(host));
}

}  // namespace kerno

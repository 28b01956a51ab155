#pragma once
// The player core started on a worker from the first lines of main, so that
// loading and initialising libmpv overlaps creating the window and its OpenGL
// context. The App takes the started core once; without one (tests, no early
// start, other start values) it starts its own as before.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "mpv/mpv.hpp"

namespace kerno {

class MpvEarlyStart {
 public:
  // Waits until the start values are known; none: nothing is started.
  using WaitInit = std::function<std::optional<MpvInit>()>;
  using StartCore = std::function<Result<MpvCore>(const MpvInit& init)>;

  // Starts at once on a new thread (nothing is started when no thread can
  // be had), with Mpv::start_core or the given starter.
  static std::shared_ptr<MpvEarlyStart> start(WaitInit wait_init, StartCore start_core = {});

  // The outcome of the early start for `init` (the core, or the sentence of
  // its failure); waits for it. None when there is nothing to take: it was
  // taken already, nothing was started, or it was started with other values
  // (that core is then destroyed).
  std::optional<Result<MpvCore>> take(const MpvInit& init);

 private:
  MpvEarlyStart() = default;
  void run(const WaitInit& wait_init, const StartCore& start_core);

  std::mutex lock_;
  std::condition_variable changed_;
  bool done_ = false;
  bool taken_ = false;
  std::optional<MpvInit> init_;
  std::optional<Result<MpvCore>> outcome_;
};

// The player for the window: the early core when there is one for `init`,
// else one started here; then tied to the window (interface thread, GL
// context current). The same sentences as Mpv::create on failure.
Result<Mpv> start_mpv(MpvEarlyStart* early, const MpvInit& init, MpvHost host);
Result<Mpv> start_mpv(MpvEarlyStart* early, const LibmpvSearch& search, const MpvInit& init, MpvHost host);

}  // namespace kerno

/*
 * Keeps the earliest pending repaint time in two slots. Requests from the interface thread go to
 * the frame slot and need no wake-up. Requests from other threads go to the async slot and call
 * the waker only when they move it earlier. deadline() merges both slots.
 */
#include "util/repaint.hpp"

#include <algorithm>
#include <utility>

namespace kerno {
namespace {

void keep_earliest(std::optional<Repainter::Clock::time_point>& slot, Repainter::Clock::time_point at) {
  if (!slot || at < *slot) slot = at;
}

}  // namespace

Repainter::Repainter(Waker waker) : waker_(std::move(waker)), interface_thread_(std::this_thread::get_id()) {}

void Repainter::request_repaint() { request_at(Clock::now()); }

void Repainter::request_repaint_after(Clock::duration delay) {
  // Negative delays are clamped, so a request never lands before now.
  request_at(Clock::now() + std::max(delay, Clock::duration::zero()));
}

void Repainter::request_at(Clock::time_point at) {
  std::lock_guard lock(mutex_);
  if (std::this_thread::get_id() == interface_thread_) {
    keep_earliest(frame_deadline_, at);
    return;
  }
  // A request later than the pending one needs no wake-up, since the earlier wake already covers
  // it.
  const bool earlier = !async_deadline_ || at < *async_deadline_;
  keep_earliest(async_deadline_, at);
  // The waker runs under the lock so that detach() cannot race with it.
  if (earlier && waker_) waker_();
}

void Repainter::begin_frame(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  frame_deadline_.reset();
  // Async requests still in the future survive the frame, so a worker's delayed request isn't
  // lost.
  if (async_deadline_ && *async_deadline_ <= now) async_deadline_.reset();
}

std::optional<Repainter::Clock::time_point> Repainter::deadline() const {
  std::lock_guard lock(mutex_);
  if (!frame_deadline_) return async_deadline_;
  if (!async_deadline_) return frame_deadline_;
  return std::min(*frame_deadline_, *async_deadline_);
}

void Repainter::detach() {
  std::lock_guard lock(mutex_);
  waker_ = nullptr;
}

}  // namespace kerno

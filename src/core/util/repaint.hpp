#pragma once
// The window redraws only when asked: frame code asks for its next frame after a delay; jobs, image workers and the
// player's callbacks ask from any thread through a shared pointer, knowing nothing of the window.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kerno {

class Repainter {
 public:
  using Clock = std::chrono::steady_clock;
  // Wakes the interface thread's event wait; must be callable from any thread.
  using Waker = std::function<void()>;

  // Made on the interface thread: requests made on it never need a wake-up.
  explicit Repainter(Waker waker);

  void request_repaint();
  // The earliest of all requests wins.
  void request_repaint_after(Clock::duration delay);

  // Interface thread. Forgets the interface thread's requests of the previous frame (each frame asks again for what
  // it still needs) and the other threads' requests this frame serves.
  void begin_frame(Clock::time_point now);
  std::optional<Clock::time_point> deadline() const;

  // No more wake-ups: the window is going away. Requests are still accepted.
  void detach();

 private:
  void request_at(Clock::time_point at);

  mutable std::mutex mutex_;
  Waker waker_;
  std::thread::id interface_thread_;
  std::optional<Clock::time_point> frame_deadline_;
  std::optional<Clock::time_point> async_deadline_;
};

using RepaintHandle = std::shared_ptr<Repainter>;

}  // namespace kerno

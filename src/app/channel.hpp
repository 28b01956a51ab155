#pragma once
// One unbounded first-in-first-out channel: many senders on any thread, one
// receiver on the interface thread. The receiver never blocks.

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace kerno {

template <class T>
class Channel {
  struct State {
    std::mutex lock;
    std::deque<T> queue;
    bool receiver_gone = false;
  };

 public:
  class Sender {
   public:
    // False when the receiver is gone; the value is then dropped here, on the
    // sending thread, never on the interface thread.
    bool send(T value) const {
      std::unique_lock guard(state_->lock);
      if (state_->receiver_gone) {
        guard.unlock();
        return false;
      }
      state_->queue.push_back(std::move(value));
      return true;
    }

   private:
    friend class Channel;
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  class Receiver {
   public:
    Receiver(Receiver&&) = default;
    Receiver& operator=(Receiver&&) = default;
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { close(); }

    std::optional<T> try_receive() {
      std::lock_guard guard(state_->lock);
      if (state_->queue.empty()) return std::nullopt;
      T value = std::move(state_->queue.front());
      state_->queue.pop_front();
      return value;
    }

    // Later sends fail; what is queued is released now.
    void close() {
      if (!state_) return;
      std::deque<T> dropped;
      {
        std::lock_guard guard(state_->lock);
        state_->receiver_gone = true;
        dropped.swap(state_->queue);
      }
    }

   private:
    friend class Channel;
    explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  static std::pair<Sender, Receiver> make() {
    auto state = std::make_shared<State>();
    return {Sender(state), Receiver(state)};
  }
};

}  // namespace kerno

#pragma once
// What the text caches lend for one frame, and the one thread they serve.
// Both checks are the toolkit's (IM_ASSERT): on in trees built with the tests.

#include <cstdint>
#include <thread>

#include <imgui.h>

namespace kerno {

// The thread an object was made on: its caches and scratch buffers are
// unguarded, so its entry points check they run there.
class InterfaceThread {
 public:
  void check() const { IM_ASSERT(std::this_thread::get_id() == id_ && "text is used on the interface thread only"); }

 private:
  std::thread::id id_ = std::this_thread::get_id();
};

// A value a cache lends for the frame it was asked in, by `clock`, the
// cache's frame counter: the cache may let it go once that frame is over.
template <class T>
class ThisFrame {
 public:
  ThisFrame() = default;
  ThisFrame(const T& value, const uint64_t& clock) : value_(&value), clock_(&clock), frame_(clock) {}

  explicit operator bool() const { return value_ != nullptr; }
  const T& operator*() const { return *get(); }
  const T* operator->() const { return get(); }
  const T* get() const {
    IM_ASSERT((value_ == nullptr || *clock_ == frame_) && "a value lent for one frame is used in a later one");
    return value_;
  }

 private:
  const T* value_ = nullptr;
  const uint64_t* clock_ = nullptr;
  uint64_t frame_ = 0;
};

}  // namespace kerno

#pragma once
// A const holder reaches only the object's const side and gives no copy (which would reach the rest). The App holds
// the player so: drawing, which sees a const App, can paint the picture but not command the player.

#include <cstddef>
#include <memory>
#include <utility>

namespace kerno {

template <class T>
class SharedDeepConst {
 public:
  SharedDeepConst() = default;
  SharedDeepConst(std::nullptr_t) {}  // NOLINT: as a shared_ptr converts from nullptr
  template <class U>
  SharedDeepConst(std::shared_ptr<U> pointer) : pointer_(std::move(pointer)) {}  // NOLINT: as a shared_ptr

  SharedDeepConst(SharedDeepConst& other) = default;
  SharedDeepConst(SharedDeepConst&& other) = default;
  SharedDeepConst(const SharedDeepConst&) = delete;
  SharedDeepConst& operator=(SharedDeepConst& other) = default;
  SharedDeepConst& operator=(SharedDeepConst&& other) = default;
  SharedDeepConst& operator=(const SharedDeepConst&) = delete;

  T* get() { return pointer_.get(); }
  const T* get() const { return pointer_.get(); }
  T* operator->() { return pointer_.get(); }
  const T* operator->() const { return pointer_.get(); }
  T& operator*() { return *pointer_; }
  const T& operator*() const { return *pointer_; }
  explicit operator bool() const { return static_cast<bool>(pointer_); }
  bool operator==(std::nullptr_t) const { return pointer_ == nullptr; }
  void reset() { pointer_.reset(); }
  std::shared_ptr<T> shared() { return pointer_; }

 private:
  std::shared_ptr<T> pointer_;
};

}  // namespace kerno

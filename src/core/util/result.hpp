/*
 * Result<T> holds either a value or a Failure carrying the user-facing message. Status is the
 * value-less form and is failed only when built from a Failure.
 */
#pragma once
// The value, or the finished sentence that tells the user why it failed.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace kerno {

struct Failure {
  std::string message;
};

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

template <class T>
class Result {
 public:
  // Both constructors are implicit, so a function can return a plain value or fail(...) directly.
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // value() on a failed Result, or error() on a successful one, throws std::bad_variant_access
  // from std::get.
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  // The rvalue overload moves the value out, as in std::move(result).value().
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const std::string& error() const { return std::get<1>(state_).message; }

 private:
  std::variant<T, Failure> state_;
};

class Status {
 public:
  Status() = default;
  Status(Failure failure) : failure_(std::move(failure.message)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return failure_; }

 private:
  std::string failure_;
  bool failed_ = false;
};

}  // namespace kerno

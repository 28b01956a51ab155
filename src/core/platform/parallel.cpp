#include "platform/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/memory.hpp"

namespace kerno {

namespace {

// One call's parts. Part 0 is the caller's; the others go to whoever takes them first, the caller included.
struct Batch {
  const std::function<void(size_t)>& work;
  const size_t parts;
  std::atomic<size_t> next{1};
  std::vector<std::exception_ptr> failures;
  size_t helpers = 0;  // helpers inside it, under the pool's lock
  std::condition_variable helpers_left;

  Batch(const std::function<void(size_t)>& w, size_t n) : work(w), parts(n), failures(n) {}

  bool has_parts_left() const { return next.load(std::memory_order_relaxed) < parts; }

  void run_part(size_t part) {
    try {
      work(part);
    } catch (...) {
      failures[part] = std::current_exception();
    }
  }

  void run_parts_left() {
    for (size_t part = next.fetch_add(1); part < parts; part = next.fetch_add(1)) run_part(part);
  }
};

class WorkerPool {
 public:
  // Within the processors the process may run on (taskset, a container's share), not all the machine has: more
  // threads than those only take turns.
  WorkerPool() : most_(platform::usable_processors() - 1) {}

  size_t most() const { return most_; }

  void start(size_t count) {
    size_t more = 0;
    {
      std::lock_guard hold(lock_);
      more = count_in_workers(count > workers_ ? count - workers_ : 0);
    }
    start_threads(more);
  }

  void run(Batch& batch) {
    if (batch.parts > 1 && most_ > 0) {
      size_t more = 0;
      {
        std::lock_guard hold(lock_);
        open_.push_back(&batch);
        const size_t wanted = batch.parts - 1;
        if (idle_ > 0) wake_.notify_all();
        more = count_in_workers(wanted - std::min(wanted, idle_));
      }
      // Outside the lock: a thread's start may wait on the loader's.
      start_threads(more);
    }
    if (batch.parts > 0) batch.run_part(0);
    batch.run_parts_left();
    std::unique_lock hold(lock_);
    std::erase(open_, &batch);
    batch.helpers_left.wait(hold, [&batch] { return batch.helpers == 0; });
  }

 private:
  // A helper left idle this long ends; the next parallel work starts it again.
  static constexpr std::chrono::seconds kIdleEnd{2};

  // Under the lock: counts up to `more` new helpers in, within the most there may be, before they are started.
  size_t count_in_workers(size_t more) {
    more = std::min(more, most_ - workers_);
    workers_ += more;
    return more;
  }

  void start_threads(size_t count) {
    for (size_t started = 0; started < count; ++started) {
      try {
        std::thread([this] { serve(); }).detach();
      } catch (const std::system_error&) {
        // No thread to be had: the callers do the parts themselves.
        std::lock_guard hold(lock_);
        workers_ -= count - started;
        return;
      }
    }
  }

  Batch* take_open_batch() {
    while (!open_.empty()) {
      if (open_.front()->has_parts_left()) return open_.front();
      open_.pop_front();
    }
    return nullptr;
  }

  void serve() {
    std::unique_lock hold(lock_);
    for (;;) {
      Batch* batch = take_open_batch();
      if (!batch) {
        ++idle_;
        const bool woken = wake_.wait_for(hold, kIdleEnd) == std::cv_status::no_timeout;
        --idle_;
        if (!woken && !take_open_batch()) {
          --workers_;
          return;
        }
        continue;
      }
      ++batch->helpers;
      hold.unlock();
      batch->run_parts_left();
      hold.lock();
      if (--batch->helpers == 0) batch->helpers_left.notify_all();
    }
  }

  const size_t most_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Batch*> open_;  // batches that may still have parts to take
  size_t workers_ = 0;
  size_t idle_ = 0;
};

// Never destroyed: helpers may still be waiting on it when the process ends.
WorkerPool& pool() {
  static WorkerPool* const the_pool = new WorkerPool();
  return *the_pool;
}

}  // namespace

void for_each_range(size_t count, size_t min_range, const std::function<void(size_t, size_t)>& work) {
  constexpr size_t kMaxThreads = 4;
  const size_t threads = std::min({kMaxThreads, most_workers() + 1, count / std::max<size_t>(1, min_range)});
  if (threads <= 1) {
    if (count > 0) work(0, count);
    return;
  }
  const size_t range = (count + threads - 1) / threads;
  run_parts(threads, [&](size_t part) {
    const size_t begin = part * range;
    const size_t end = std::min(count, begin + range);
    if (begin < end) work(begin, end);
  });
}

void run_parts(size_t parts, const std::function<void(size_t)>& work) {
  Batch batch(work, parts);
  pool().run(batch);
  for (auto& failure : batch.failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

void start_workers(size_t count) { pool().start(count); }

size_t most_workers() { return pool().most(); }

}  // namespace kerno

/*
 * Runs the poster pipeline: `ImageLoader::get` queues an address, detached workers in
 * `image_worker_loop` take it, fetch and decode it, and send the result back, and `poll` turns
 * each result into a slot with a texture or a failure. The workers share only the `ImageQueue` and
 * `ImageResults` objects, which each worker holds through its own `shared_ptr` copy, so they
 * outlive the loader. The slot map is touched only by `get`, `poll` and `trim`.
 */
#include "images/image_loader.hpp"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "net/http.hpp"

namespace kerno {

std::vector<std::string> ImageQueue::push(std::string address) {
  std::vector<std::string> dropped;
  {
    std::lock_guard lock(mutex_);
    addresses_.push_back(std::move(address));
    // Adding goes to the back and dropping from the front, so the oldest requests are the first to
    // go once more than 160 are waiting.
    while (addresses_.size() > kImageQueueLimit) {
      dropped.push_back(std::move(addresses_.front()));
      addresses_.pop_front();
    }
  }
  // Notified after the lock is released, so the woken worker does not block at once on the mutex.
  ready_.notify_one();
  return dropped;
}

std::optional<std::string> ImageQueue::take() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return closed_ || !addresses_.empty(); });
  if (closed_) return std::nullopt;
  // Taking from the back serves the newest request first.
  std::string address = std::move(addresses_.back());
  addresses_.pop_back();
  return address;
}

void ImageQueue::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    addresses_.clear();
  }
  // Wakes every worker blocked in `take`, which then gets nothing and ends its loop.
  ready_.notify_all();
}

size_t ImageQueue::size() const {
  std::lock_guard lock(mutex_);
  return addresses_.size();
}

bool ImageResults::send(ImageResult result) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  results_.push_back(std::move(result));
  return true;
}

std::vector<ImageResult> ImageResults::take_all() {
  std::lock_guard lock(mutex_);
  return std::exchange(results_, {});
}

void ImageResults::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  results_.clear();
}

Result<std::string> fetch_image(const std::string& address) {
  return http_get(address, kImageByteLimit, kImageReadTimeout, no_progress(), no_progress());
}

bool is_fetchable_image_address(std::string_view address) {
  return address.starts_with("http://") || address.starts_with("https://");
}

void image_worker_loop(const std::shared_ptr<ImageQueue>& queue, const std::shared_ptr<ImageResults>& results,
                       const ImageFetch& fetch, const std::function<void()>& repaint) {
  // Ends only when `take` returns nothing after the queue is closed; a failed fetch or decode
  // still sends a result with no image, so the slot leaves `Loading`.
  while (std::optional<std::string> address = queue->take()) {
    ImageResult result{std::move(*address), std::nullopt};
    try {
      Result<std::string> body = fetch(result.address);
      if (body.ok()) {
        const std::string& bytes = body.value();
        result.image = decode_poster({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
      }
    } catch (const std::exception&) {
      result.image.reset();  // out of memory while decoding, say: no image
    }
    // Once the loader has closed the results, the finished work is thrown away and the worker
    // ends.
    if (!results->send(std::move(result))) return;
    if (repaint) repaint();
  }
}

ImageLoader::ImageLoader(TextureFactory make_texture, std::function<void()> repaint, ImageFetch fetch)
    : make_texture_(std::move(make_texture)) {
  for (int i = 0; i < kImageWorkers; ++i) {
    // A worker that cannot start leaves the others to serve the queue.
    try {
      std::thread(image_worker_loop, queue_, results_, fetch, repaint).detach();
    } catch (const std::system_error&) {
    }
  }
}

ImageLoader::~ImageLoader() {
  // Results are closed before the queue, so a worker that is mid-fetch gets `false` from `send`
  // and stops instead of storing into an abandoned list.
  results_->close();
  queue_->close();
}

TextureHandle ImageLoader::get(std::string_view address) {
  if (!is_fetchable_image_address(address)) return nullptr;
  if (auto found = slots_.find(address); found != slots_.end()) {
    ImageSlot& slot = found->second;
    // A `Failed` slot also returns null here without being queued again; `trim` removes only
    // `Ready` slots.
    if (slot.state != ImageSlot::State::Ready) return nullptr;
    slot.last_used = frame_;
    return slot.texture;
  }
  std::string key(address);
  slots_.emplace(key, ImageSlot{});
  // A request pushed off the full queue is forgotten, so that asking again queues it anew.
  for (const std::string& dropped : queue_->push(std::move(key))) slots_.erase(dropped);
  return nullptr;
}

void ImageLoader::poll() {
  ++frame_;
  for (ImageResult& result : results_->take_all()) {
    ImageSlot slot;
    slot.state = ImageSlot::State::Failed;
    if (result.image) {
      if (TextureHandle texture = make_texture_ ? make_texture_(result.address, *result.image) : nullptr) {
        slot.state = ImageSlot::State::Ready;
        slot.texture = std::move(texture);
        slot.last_used = frame_;
      }
    }
    // Overwrites the `Loading` slot that `get` made for this address.
    slots_.insert_or_assign(std::move(result.address), std::move(slot));
  }
  if (frame_ % kTrimEveryPolls == 0) trim();
}

void ImageLoader::trim() {
  std::vector<std::pair<uint64_t, const std::string*>> ready;
  for (const auto& [address, slot] : slots_)
    if (slot.state == ImageSlot::State::Ready) ready.emplace_back(slot.last_used, &address);
  if (ready.size() <= kReadySlotsKept) return;
  // For example, 800 ready slots give `remove` = 275, which leaves 525 slots; textures already
  // handed out stay alive through their handles.
  const size_t remove = ready.size() - kReadySlotsAfterTrim;
  std::nth_element(ready.begin(), ready.begin() + static_cast<std::ptrdiff_t>(remove), ready.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> doomed;
  doomed.reserve(remove);
  // The keys are copied first because erasing an entry frees the key string its pointer refers to.
  for (size_t i = 0; i < remove; ++i) doomed.push_back(*ready[i].second);
  for (const std::string& address : doomed) slots_.erase(address);
}

const ImageSlot* ImageLoader::slot(std::string_view address) const {
  auto found = slots_.find(address);
  // The pointer stays valid until that slot is erased by `get` or `trim`.
  return found == slots_.end() ? nullptr : &found->second;
}

}  // namespace kerno

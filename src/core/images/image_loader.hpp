#pragma once
// Workers that live for the whole run fetch and decode; textures are made on the interface thread by a factory the
// window layer hands in. Only `get` and `poll` (interface thread) touch the slots; the workers share only the queue.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "images/image_decode.hpp"
#include "util/result.hpp"

namespace kerno {

// The window layer's subclass frees it when the last handle goes, on the interface thread.
struct Texture {
  virtual ~Texture() = default;
  uint64_t id = 0;  // what the toolkit draws with
  int width = 0;
  int height = 0;
};
using TextureHandle = std::shared_ptr<const Texture>;
// From straight-alpha RGBA: filtered linearly, edges clamped, no mipmaps; null when it cannot.
using TextureFactory = std::function<TextureHandle(std::string_view name, const DecodedImage& image)>;
using ImageFetch = std::function<Result<std::string>(const std::string& address)>;

inline constexpr int kImageWorkers = 6;
inline constexpr size_t kImageQueueLimit = 160;
inline constexpr uint64_t kTrimEveryPolls = 240;
inline constexpr size_t kReadySlotsKept = 700;
inline constexpr size_t kReadySlotsAfterTrim = 525;

struct ImageSlot {
  enum class State : uint8_t { Ready, Loading, Failed };
  State state = State::Loading;
  TextureHandle texture;   // Ready only
  uint64_t last_used = 0;  // Ready only: poll count of the last request
};

struct ImageResult {
  std::string address;
  std::optional<DecodedImage> image;
};

// Newest served first, the oldest dropped beyond the limit.
class ImageQueue {
 public:
  // Returns the addresses dropped from the front.
  std::vector<std::string> push(std::string address);
  std::optional<std::string> take();
  void close();
  size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> addresses_;
  bool closed_ = false;
};

class ImageResults {
 public:
  // False once the receiver is gone: the worker then ends.
  bool send(ImageResult result);
  std::vector<ImageResult> take_all();
  void close();

 private:
  std::mutex mutex_;
  std::vector<ImageResult> results_;
  bool closed_ = false;
};

// The default fetch: `http_get` with the image byte limit and read timeout.
Result<std::string> fetch_image(const std::string& address);

// "http://" or "https://", exactly, in lower case.
bool is_fetchable_image_address(std::string_view address);

class ImageLoader {
 public:
  // `repaint` is called from a worker after each result; `fetch` replaces the network in tests.
  ImageLoader(TextureFactory make_texture, std::function<void()> repaint, ImageFetch fetch = fetch_image);
  // The workers end once their current fetch is done.
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  // Null until ready; the address is queued the first time it is asked for.
  TextureHandle get(std::string_view address);
  // Once per frame: turns finished fetches into textures, trims old ones.
  void poll();

  // For tests and diagnostics.
  const ImageSlot* slot(std::string_view address) const;
  size_t slot_count() const { return slots_.size(); }
  uint64_t frame() const { return frame_; }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  void trim();

  TextureFactory make_texture_;
  std::shared_ptr<ImageQueue> queue_ = std::make_shared<ImageQueue>();
  std::shared_ptr<ImageResults> results_ = std::make_shared<ImageResults>();
  std::unordered_map<std::string, ImageSlot, Hash, std::equal_to<>> slots_;
  uint64_t frame_ = 0;
};

void image_worker_loop(const std::shared_ptr<ImageQueue>& queue, const std::shared_ptr<ImageResults>& results,
                       const ImageFetch& fetch, const std::function<void()>& repaint);

}  // namespace kerno

/*
 * Tests poster decoding and the ImageLoader that fetches posters over HTTP, decodes them on worker
 * threads and hands textures to the caller. ImageServer serves fixed images on a free loopback
 * port, records every path it is asked for, and can park "/hold/N" answers behind a gate that the
 * test opens one answer at a time. The fixture builds a CountedTexture for each texture the loader
 * makes and counts repaints, so tests can check live textures and requests without reaching into
 * the loader. Results reach the loader's slots only through poll(), so tests poll while they wait.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "images/image_loader.hpp"
#include "net/http.hpp"
#include "support/test_images.hpp"
#include "support/wait.hpp"

#include <stb_image_write.h>

namespace kerno {
namespace {

using testing::ImageFormat;
using testing::wait_until;
using testing::solid_image;

// Views the string's bytes without copying them: the string must outlive the span.
std::span<const unsigned char> bytes_of(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// A 1 × 1 GIF, written out byte by byte (no GIF encoder at hand).
std::string tiny_gif() {
  static const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0,
                                      ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, ';'};
  return std::string(reinterpret_cast<const char*>(gif), sizeof gif);
}

TEST(ImageDecode, EveryFormatIsDecodedAndReducedToFitThePosterBox) {
  struct Case {
    ImageFormat format;
    int width, height, want_width, want_height;
  };
  // Each case fits into a 320 box by its longer side: 1000 × 500 scales by 0.32 to 320 × 160, 100
  // × 1000 to 32 × 320, and 300 × 200 already fits and is kept as it is.
  const Case cases[] = {
      {ImageFormat::Png, 1000, 500, 320, 160}, {ImageFormat::Jpeg, 100, 1000, 32, 320},
      {ImageFormat::WebP, 300, 200, 300, 200}, {ImageFormat::Bmp, 640, 640, 320, 320},
      {ImageFormat::Png, 4096, 1, 320, 1},
      // Decoded at 1/4 of its size by the JPEG decoder, then fitted.
      {ImageFormat::Jpeg, 2600, 1300, 320, 160},
  };
  for (const Case& c : cases) {
    // The format is printed as its integer value in the trace.
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.format) << " " << c.width << "x" << c.height);
    std::optional<DecodedImage> image = decode_poster(bytes_of(solid_image(c.format, c.width, c.height, 0x3366CC)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.want_width);
    EXPECT_EQ(image->height, c.want_height);
    // Four bytes a pixel, RGBA.
    ASSERT_EQ(image->pixels.size(), static_cast<size_t>(c.want_width * c.want_height * 4));
    // Solid colour survives the reduction (JPEG within its loss).
    EXPECT_NEAR(image->pixels[0], 0x33, 3);
    EXPECT_NEAR(image->pixels[1], 0x66, 3);
    EXPECT_NEAR(image->pixels[2], 0xCC, 3);
    EXPECT_EQ(image->pixels[3], 255);
  }
  std::optional<DecodedImage> gif = decode_poster(bytes_of(tiny_gif()));
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->width, 1);
}

TEST(ImageDecode, RefusesHugeDeclaredSizesAndBrokenBytes) {
  const std::string png = solid_image(ImageFormat::Png, 8, 8);
  // 4097 on either side is refused even at a height or width of 1 or 2, while 4096 × 1 decodes in
  // the test above, so the side limit is 4096.
  const std::string refused[] = {
      testing::png_declaring(20000, 20000),
      testing::png_declaring(5000, 6000),  // the header alone decides: no decoding is tried
      testing::png_declaring(4097, 1),
      solid_image(ImageFormat::Png, 4097, 2),
      solid_image(ImageFormat::WebP, 1, 4097),
      png.substr(0, png.size() / 2),
      "<html>Not found</html>",
      "",
  };
  for (const std::string& bytes : refused) EXPECT_FALSE(decode_image(bytes_of(bytes)));
  // The header size is still reported for a file that the decoder refuses.
  const auto header = image_header_size(bytes_of(testing::png_declaring(5000, 6000)));
  ASSERT_TRUE(header);
  EXPECT_EQ(*header, std::pair(5000, 6000));
}

TEST(ImageDecode, ReductionAveragesTheCoveredPixels) {
  DecodedImage image{2, 1, {0, 0, 0, 255, 255, 255, 255, 255}};
  const DecodedImage reduced = reduce_image(image, 1, 1);
  // Black and white averaged: (0 + 255) / 2 = 127.5, stored as 128; alpha stays 255.
  EXPECT_EQ(reduced.pixels, (std::vector<uint8_t>{128, 128, 128, 255}));
  EXPECT_EQ(fit_into_box(1000, 500, 320), std::pair(320, 160));
  // The height never drops below 1: 5000 × 1 scaled by 320/5000 would round to 0.
  EXPECT_EQ(fit_into_box(5000, 1, 320), std::pair(320, 1));
  EXPECT_EQ(fit_into_box(320, 320, 320), std::pair(320, 320));
}

// Textures that count how many are alive.
struct CountedTexture : Texture {
  // Holds a reference to the fixture's counter, so the counter must outlive every texture; alive_
  // counts the textures that are still held.
  explicit CountedTexture(std::atomic<int>& alive) : alive(alive) { ++alive; }
  ~CountedTexture() override { --alive; }
  std::atomic<int>& alive;
};

// Images on 127.0.0.1: "/img/N" a small PNG, "/wide" a 1000 × 500 PNG, "/hold/N"
// a PNG sent only once the test opens the gate, anything else 404.
class ImageServer {
 public:
  ImageServer() {
    // Enough server threads that answers parked at the gate do not stop other paths from being
    // served.
    server_.new_task_queue = [] { return new httplib::ThreadPool(24); };
    server_.Get(R"(/img/\d+)", [this](const httplib::Request& request, httplib::Response& response) {
      note(request.path);
      response.set_content(small_png_, "image/png");
    });
    server_.Get("/wide", [this](const httplib::Request& request, httplib::Response& response) {
      note(request.path);
      response.set_content(solid_image(ImageFormat::Png, 1000, 500), "image/png");
    });
    server_.Get("/broken", [this](const httplib::Request& request, httplib::Response& response) {
      note(request.path);
      response.set_content("this is no image", "image/png");
    });
    server_.Get("/missing.png", [this](const httplib::Request& request, httplib::Response& response) {
      note(request.path);
      response.status = 404;
    });
    server_.Get("/huge", [this](const httplib::Request& request, httplib::Response& response) {
      note(request.path);
      response.set_content(testing::png_declaring(20000, 20000), "image/png");
    });
    server_.Get("/long", [this](const httplib::Request& request, httplib::Response& response) {
      note(request.path);
      response.set_content(long_png(), "image/png");
    });
    server_.Get(R"(/hold/\d+)", [this](const httplib::Request& request, httplib::Response& response) {
      note(request.path);
      std::unique_lock lock(mutex_);
      // Each release lets one parked answer through; stopping lets them all go, so the destructor
      // can stop the server.
      gate_.wait(lock, [this] { return released_ > 0 || stopping_; });
      if (released_ > 0) --released_;
      lock.unlock();
      response.set_content(small_png_, "image/png");
    });
    // Binds a free loopback port, then listens on its own thread; the constructor spins until the
    // server runs, so tests can send requests at once.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ImageServer() {
    {
      std::lock_guard lock(mutex_);
      // Set under the lock before notify_all, so that a handler about to wait cannot miss it.
      stopping_ = true;
    }
    gate_.notify_all();
    server_.stop();
    thread_.join();
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Lets one held answer go.
  void release_one() {
    {
      std::lock_guard lock(mutex_);
      ++released_;
    }
    gate_.notify_one();
  }
  // Returns a copy under the lock, because handlers append from server threads.
  std::vector<std::string> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

  // A PNG of noise just over 9,000,000 bytes: cut at the byte limit it no longer decodes.
  static std::string long_png() {
    // Built once and shared. The fixed seed gives the same bytes on every run, and 1550 × 1500 × 4
    // = 9,300,000 bytes of noise barely compress.
    static const std::string png = [] {
      const int width = 1550, height = 1500;
      std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
      std::mt19937 random(7);
      for (uint8_t& byte : pixels) byte = static_cast<uint8_t>(random());
      std::string out;
      stbi_write_png_to_func(
          [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
          },
          &out, width, height, 4, pixels.data(), width * 4);
      return out;
    }();
    return png;
  }

 private:
  void note(const std::string& path) {
    std::lock_guard lock(mutex_);
    seen_.push_back(path);
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  const std::string small_png_ = solid_image(ImageFormat::Png, 4, 6);
  mutable std::mutex mutex_;
  std::condition_variable gate_;
  int released_ = 0;
  bool stopping_ = false;
  std::vector<std::string> seen_;
};

class ImageLoaderTest : public ::testing::Test {
 protected:
  // Network setup runs once for the whole suite, before any loader is made.
  static void SetUpTestSuite() { net_global_init(); }

  TextureFactory factory() {
    // The address is ignored; the texture only takes the decoded size.
    return [this](std::string_view, const DecodedImage& image) {
      auto texture = std::make_shared<CountedTexture>(alive_);
      texture->width = image.width;
      texture->height = image.height;
      return texture;
    };
  }
  // A missing slot also reads as Loading, so tests that check for absence use slot() directly.
  ImageSlot::State state(std::string_view address) {
    const ImageSlot* slot = loader_.slot(address);
    return slot ? slot->state : ImageSlot::State::Loading;
  }
  // Polls until `address` is no longer loading.
  bool settle(const std::string& address) {
    // poll() runs inside the wait because finished work only reaches the slots there; false means
    // the wait timed out.
    return wait_until([&] {
      loader_.poll();
      const ImageSlot* slot = loader_.slot(address);
      return slot && slot->state != ImageSlot::State::Loading;
    });
  }

  // Declared first: the loader goes before the server, so no worker waits on it.
  ImageServer server_;
  std::atomic<int> alive_{0};
  // Shared: a worker may still call it once the fixture is gone.
  std::shared_ptr<std::atomic<int>> repaints_ = std::make_shared<std::atomic<int>>(0);
  ImageLoader loader_{factory(), [repaints = repaints_] { ++*repaints; }};
};

TEST_F(ImageLoaderTest, OnlyHttpAndHttpsAddressesAreEverFetched) {
  const std::string port_path = server_.url("/img/1").substr(4);  // "://127.0.0.1:PORT/img/1"
  for (const std::string& address : {"ftp" + port_path, "HTTP" + port_path, "Https" + port_path, std::string(),
                                    std::string("http:/"), std::string("file:///etc/passwd")}) {
    EXPECT_EQ(loader_.get(address), nullptr);
    EXPECT_EQ(loader_.get(address), nullptr);
    EXPECT_EQ(loader_.slot(address), nullptr) << address;
  }
  // No slot is made for a refused address, and after 50 ms the server has still seen no request.
  EXPECT_EQ(loader_.slot_count(), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(server_.seen().empty());
}

TEST_F(ImageLoaderTest, PosterBecomesAReducedTextureOnALaterPoll) {
  const std::string address = server_.url("/wide");
  // The first get starts the fetch and returns null; the texture appears only after a poll.
  EXPECT_EQ(loader_.get(address), nullptr);
  EXPECT_EQ(state(address), ImageSlot::State::Loading);
  ASSERT_TRUE(settle(address));
  TextureHandle texture = loader_.get(address);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width, 320);
  EXPECT_EQ(texture->height, 160);
  EXPECT_GE(repaints_->load(), 1);
  // A get marks the slot as used in the current frame.
  EXPECT_EQ(loader_.slot(address)->last_used, loader_.frame());
  EXPECT_EQ(server_.seen().size(), 1u);
}

TEST_F(ImageLoaderTest, FailedImagesStayFailedWithoutNewRequests) {
  // Broken bytes, a 404, a header declaring 20000 × 20000, and a body over the byte limit: each
  // ends Failed after exactly one request.
  for (const char* path : {"/broken", "/missing.png", "/huge", "/long"}) {
    const std::string address = server_.url(path);
    EXPECT_EQ(loader_.get(address), nullptr);
    ASSERT_TRUE(settle(address)) << path;
    EXPECT_EQ(state(address), ImageSlot::State::Failed) << path;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(loader_.get(address), nullptr);
      loader_.poll();
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server_.seen(), (std::vector<std::string>{"/broken", "/missing.png", "/huge", "/long"}));
  // No texture is made for any failure.
  EXPECT_EQ(alive_.load(), 0);
}

TEST_F(ImageLoaderTest, BusyWorkersTakeTheNewestRequestFirstAndTheQueueDropsTheOldest) {
  // Fills every worker with a held request and waits until the server has seen each one, so all
  // workers are busy.
  for (int i = 0; i < kImageWorkers; ++i) loader_.get(server_.url("/hold/" + std::to_string(i)));
  ASSERT_TRUE(wait_until([&] { return server_.seen().size() == kImageWorkers; }));

  // 161 more while all six are busy: the first of them falls off.
  std::vector<std::string> queued;
  // Runs kImageQueueLimit + 1 times (paths 100 to 260), one more than the queue holds, so
  // /hold/100 is dropped along with its slot.
  for (int i = 0; i <= static_cast<int>(kImageQueueLimit); ++i) {
    queued.push_back(server_.url("/hold/" + std::to_string(100 + i)));
    loader_.get(queued.back());
  }
  EXPECT_EQ(loader_.slot(queued.front()), nullptr);
  EXPECT_EQ(state(queued[1]), ImageSlot::State::Loading);
  EXPECT_EQ(loader_.slot_count(), kImageWorkers + kImageQueueLimit);
  // Asked again, it is queued anew (as the newest) and the next oldest goes.
  loader_.get(queued.front());
  EXPECT_NE(loader_.slot(queued.front()), nullptr);
  EXPECT_EQ(loader_.slot(queued[1]), nullptr);

  // Freed one at a time, workers serve newest first.
  const size_t before = server_.seen().size();
  // Each release finishes one held answer, and that worker takes the newest queued request: first
  // the re-asked /hold/100, then 260, then 259.
  for (int i = 0; i < 3; ++i) {
    server_.release_one();
    ASSERT_TRUE(wait_until([&] { return server_.seen().size() == before + 1 + i; }));
  }
  const std::vector<std::string> seen = server_.seen();
  EXPECT_EQ(seen[before], "/hold/100");
  EXPECT_EQ(seen[before + 1], "/hold/260");
  EXPECT_EQ(seen[before + 2], "/hold/259");
  // Lets every remaining held answer go, so the workers can finish.
  for (int i = 0; i < 400; ++i) server_.release_one();
}

TEST_F(ImageLoaderTest, TrimsToTheMostRecentlyUsedWhenMoreThanSevenHundredAreReady) {
  std::vector<std::string> addresses;
  // Loads in batches of 150 and waits until each batch is Ready before it starts the next.
  auto load = [&](int from, int to) {
    for (int i = from; i < to; i += 150) {
      const int end = std::min(to, i + 150);
      for (int n = i; n < end; ++n) {
        addresses.push_back(server_.url("/img/" + std::to_string(n)));
        loader_.get(addresses.back());
      }
      ASSERT_TRUE(wait_until([&] {
        loader_.poll();
        for (int n = i; n < end; ++n)
          if (state(addresses[static_cast<size_t>(n)]) != ImageSlot::State::Ready) return false;
        return true;
      }));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  // Polls up to the next trimming poll (a multiple of 240), calling `before` on the poll ahead of it.
  auto poll_to_trim = [&](const std::function<void()>& before) {
    while ((loader_.frame() + 1) % kTrimEveryPolls != 0) loader_.poll();
    // Runs on the poll just before the trimming one, so the gets in it count as the most recent
    // use.
    before();
    loader_.poll();
  };

  load(0, 700);
  // 700 ready images are not trimmed.
  poll_to_trim([] {});
  EXPECT_EQ(alive_.load(), 700);

  load(700, 701);
  ASSERT_EQ(alive_.load(), 701);
  // Touches the newest 525 of the 701 (indices 176 to 700).
  poll_to_trim([&] {
    for (size_t i = 176; i < addresses.size(); ++i) ASSERT_NE(loader_.get(addresses[i]), nullptr);
  });
  // After the trim exactly the 525 touched images remain, and the 176 oldest lose their slots and
  // textures.
  EXPECT_EQ(alive_.load(), 525);
  for (size_t i = 0; i < addresses.size(); ++i)
    EXPECT_EQ(loader_.slot(addresses[i]) != nullptr, i >= 176) << i;
  // A trimmed image is fetched again when asked for.
  loader_.get(addresses[0]);
  EXPECT_TRUE(settle(addresses[0]));
  EXPECT_EQ(state(addresses[0]), ImageSlot::State::Ready);
}

}  // namespace
}  // namespace kerno

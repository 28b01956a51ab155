// Poster decoding, file by file: the processor time and peak memory of one
// decode, and of six at once as the loader's workers run them (whole
// process figures: each measurement runs in a fresh process of its own).
// A normal poster is also decoded by TurboJPEG the way posters were before
// (full decode at the chosen scale, then box reduction), in turns with the
// current decoder, for the speed and the pixels.
//
//   kerno-poster-bench [FILE ...]   default: the costly test images, two normal
//                                   posters and the largest progressive JPEG allowed
//
// Targets: every costly file within 0.3 s of CPU and 40 MB for one decode,
// 160 MB for six at once; a normal poster as fast as TurboJPEG (±10%) and
// the same pixels.

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <turbojpeg.h>

#include "images/image_decode.hpp"
#include "platform/memory.hpp"
#include "process_memory.hpp"
#include "support/jpeg_encode.hpp"

namespace {

using kerno::DecodedImage;
using Bytes = std::span<const unsigned char>;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes bytes_of(const std::string& text) { return {reinterpret_cast<const unsigned char*>(text.data()), text.size()}; }

double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double process_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// --- A normal poster --------------------------------------------------------

// Something that compresses like a photograph: smooth noise over several
// scales, with hard edges across it.
std::vector<uint8_t> photo_like(int width, int height) {
  std::vector<float> value(static_cast<size_t>(width) * height * 3, 0.0f);
  std::mt19937 random(11);
  for (int cell = 256; cell >= 4; cell /= 2) {
    const int columns = width / cell + 2, rows = height / cell + 2;
    std::vector<float> grid(static_cast<size_t>(columns) * rows * 3);
    for (float& g : grid) g = static_cast<float>(random() % 1000) / 1000.0f * static_cast<float>(cell) / 256.0f;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const float fx = static_cast<float>(x) / cell, fy = static_cast<float>(y) / cell;
        const int gx = static_cast<int>(fx), gy = static_cast<int>(fy);
        const float tx = fx - gx, ty = fy - gy;
        for (int c = 0; c < 3; ++c) {
          const auto at = [&](int ix, int iy) { return grid[(static_cast<size_t>(iy) * columns + ix) * 3 + c]; };
          const float top = at(gx, gy) * (1 - tx) + at(gx + 1, gy) * tx;
          const float bottom = at(gx, gy + 1) * (1 - tx) + at(gx + 1, gy + 1) * tx;
          value[(static_cast<size_t>(y) * width + x) * 3 + c] += top * (1 - ty) + bottom * ty;
        }
      }
  }
  std::vector<uint8_t> rgb(value.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        const size_t at = (static_cast<size_t>(y) * width + x) * 3 + c;
        const float edge = ((x + 2 * y) / 97 + c) % 3 == 0 ? 0.25f : 0.0f;
        rgb[at] = static_cast<uint8_t>(std::clamp(value[at] * 110.0f + edge * 255.0f, 0.0f, 255.0f));
      }
  return rgb;
}

// --- Posters as TurboJPEG decoded them --------------------------------------

std::optional<DecodedImage> turbojpeg_poster(Bytes bytes) {
  tjhandle handle = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling, &colorspace) != 0) {
    tjDestroy(handle);
    return std::nullopt;
  }
  const auto [want_width, want_height] = kerno::fit_into_box(width, height, kerno::kPosterBox);
  tjscalingfactor chosen{1, 1};
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  for (int i = 0; i < count; ++i) {
    const tjscalingfactor f = factors[i];
    if (f.num != 1 || (f.denom != 2 && f.denom != 4 && f.denom != 8)) continue;
    if (TJSCALED(width, f) >= want_width && TJSCALED(height, f) >= want_height && f.denom > chosen.denom) chosen = f;
  }
  DecodedImage image{TJSCALED(width, chosen), TJSCALED(height, chosen), {}};
  image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
  const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  const int failed = tjDecompress2(handle, bytes.data(), bytes.size(), image.pixels.data(), image.width,
                                   image.width * 4, image.height, cmyk ? TJPF_CMYK : TJPF_RGBA, TJFLAG_LIMITSCANS);
  const bool warning = failed && tjGetErrorCode(handle) == TJERR_WARNING;
  tjDestroy(handle);
  if (failed && !warning) return std::nullopt;
  if (cmyk)
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
      uint8_t* p = image.pixels.data() + i;
      const unsigned k = p[3];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * k + 127) / 255);
      p[3] = 255;
    }
  const auto [fit_width, fit_height] = kerno::fit_into_box(image.width, image.height, kerno::kPosterBox);
  if (fit_width == image.width && fit_height == image.height) return image;
  return kerno::reduce_image(image, fit_width, fit_height);
}

// --- One measurement, in a process of its own --------------------------------

std::string describe(const std::optional<DecodedImage>& image) {
  return image ? std::to_string(image->width) + "x" + std::to_string(image->height) : "none";
}

// Prints "cpu_ms peak_mb wall_ms result" (for one decode, the third figure
// is the CPU of the second decode).
int measure(const std::string& mode, const std::string& path) {
  const std::string bytes = read_file(path);
  if (bytes.empty()) return 1;
  if (mode == "none") {
    std::printf("0 %.1f 0 none\n", kerno::bench::peak_resident_bytes() / 1e6);
    return 0;
  }
  if (mode == "one") {
    // The first decode of a process pays for loading the decoder's code
    // too; the second is what a running loader pays.
    double first = 0;
    std::optional<DecodedImage> image;
    for (int round = 0; round < 2; ++round) {
      const double cpu = thread_cpu_ms();
      image = kerno::decode_poster(bytes_of(bytes));
      if (round == 0) first = thread_cpu_ms() - cpu;
      else std::printf("%.2f %.1f %.2f %s\n", first, kerno::bench::peak_resident_bytes() / 1e6, thread_cpu_ms() - cpu,
                       describe(image).c_str());
    }
    return 0;
  }
  // Six workers, each with its own copy of the bytes, started together.
  std::vector<std::string> copies(6, bytes);
  std::vector<std::optional<DecodedImage>> images(6);
  pthread_barrier_t start;
  pthread_barrier_init(&start, nullptr, 7);
  std::vector<std::thread> workers;
  for (size_t i = 0; i < 6; ++i)
    workers.emplace_back([&, i] {
      pthread_barrier_wait(&start);
      images[i] = kerno::decode_poster(bytes_of(copies[i]));
    });
  const double cpu = process_cpu_ms();
  const auto wall = std::chrono::steady_clock::now();
  pthread_barrier_wait(&start);
  for (std::thread& worker : workers) worker.join();
  const double wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
  std::printf("%.2f %.1f %.2f %s\n", process_cpu_ms() - cpu, kerno::bench::peak_resident_bytes() / 1e6, wall_ms,
              describe(images[0]).c_str());
  return 0;
}

struct Figures {
  double cpu_ms = 0, peak_mb = 0, wall_ms = 0;
  std::string result = "failed";
};

Figures run_child(const std::string& self, const std::string& mode, const std::string& path) {
  const std::string command = "'" + self + "' --measure " + mode + " '" + path + "'";
  Figures figures;
  std::FILE* child = popen(command.c_str(), "r");
  if (!child) return figures;
  char result[64] = {};
  if (std::fscanf(child, "%lf %lf %lf %63s", &figures.cpu_ms, &figures.peak_mb, &figures.wall_ms, result) == 4)
    figures.result = result;
  pclose(child);
  return figures;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The current decoder against TurboJPEG on one poster, in turns.
void compare_with_turbojpeg(const std::string& name, const std::string& bytes) {
  std::vector<double> now, before;
  for (int round = 0; round < 41; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool current = (round + turn) % 2 == 0;
      const double cpu = thread_cpu_ms();
      for (int i = 0; i < 10; ++i) {
        const auto image = current ? kerno::decode_poster(bytes_of(bytes)) : turbojpeg_poster(bytes_of(bytes));
        if (!image) std::abort();
      }
      (current ? now : before).push_back((thread_cpu_ms() - cpu) / 10);
    }
  }
  const std::optional<DecodedImage> a = kerno::decode_poster(bytes_of(bytes));
  const std::optional<DecodedImage> b = turbojpeg_poster(bytes_of(bytes));
  int largest = -1;
  if (a && b && a->width == b->width && a->height == b->height) {
    largest = 0;
    for (size_t i = 0; i < a->pixels.size(); ++i)
      largest = std::max(largest, std::abs(int{a->pixels[i]} - int{b->pixels[i]}));
  }
  std::printf("%-44s %8.3f ms  TurboJPEG %8.3f ms  ratio %.3f  largest pixel difference %d\n", name.c_str(),
              median(now), median(before), median(now) / median(before), largest);
}

}  // namespace

int main(int argc, char** argv) {
  kerno::platform::set_up_program_heap(argv);
  if (argc == 4 && std::strcmp(argv[1], "--measure") == 0) return measure(argv[2], argv[3]);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

  std::vector<std::string> files;
  std::vector<std::string> normal;
  const std::filesystem::path scratch = std::filesystem::temp_directory_path() / ("kerno-poster-bench-" + std::to_string(getpid()));
  if (argc > 1) {
    files.assign(argv + 1, argv + argc);
  } else {
    for (const auto& entry : std::filesystem::directory_iterator(KERNO_COSTLY_IMAGES))
      if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    std::filesystem::create_directories(scratch);
    const std::vector<uint8_t> rgb = photo_like(600, 900);
    for (const bool progressive : {false, true}) {
      const std::string path = (scratch / (progressive ? "poster-600x900-progressive.jpg" : "poster-600x900.jpg")).string();
      std::ofstream(path, std::ios::binary) << kerno::testing::encode_rgb_jpeg(rgb, 600, 900, false, progressive);
      files.push_back(path);
      normal.push_back(path);
    }
    // The largest progressive file a decode is allowed: 2048² at 4:4:4 keeps
    // 24 MiB of coefficients, so the budget lets three of six run at once.
    const std::string largest = (scratch / "progressive-2048x2048-444.jpg").string();
    std::ofstream(largest, std::ios::binary) << kerno::testing::encode_rgb_jpeg(photo_like(2048, 2048), 2048, 2048, true, true);
    files.push_back(largest);
  }

  // One: the CPU of the first decode in a fresh process and of a second
  // one, and the process's peak. Six: the CPU of the whole process while six
  // threads decode at once, their wall time and the process's peak.
  std::printf("%-44s %9s  %10s %10s %8s | %11s %8s %8s  %s\n", "file", "bytes", "one: cpu ms", "again ms",
              "peak MB", "six: cpu ms", "wall ms", "peak MB", "result");
  for (const std::string& file : files) {
    const Figures one = run_child(self, "one", file);
    const Figures six = run_child(self, "six", file);
    std::printf("%-44s %9ju  %10.1f %10.1f %8.1f | %11.1f %8.1f %8.1f  %s\n",
                std::filesystem::path(file).filename().c_str(),
                static_cast<uintmax_t>(std::filesystem::file_size(file)), one.cpu_ms, one.wall_ms, one.peak_mb,
                six.cpu_ms, six.wall_ms, six.peak_mb, one.result.c_str());
  }
  // A process that decodes nothing, for what the figures above start from.
  std::printf("(a process that only reads a file peaks at %.1f MB)\n\n",
              run_child(self, "none", files.front()).peak_mb);

  const std::vector<std::string>& compared = normal.empty() ? files : normal;
  for (const std::string& file : compared) {
    const std::string bytes = read_file(file);
    if (kerno::image_header_size(bytes_of(bytes)) && bytes.size() > 3 && static_cast<uint8_t>(bytes[0]) == 0xFF)
      compare_with_turbojpeg(std::filesystem::path(file).filename().string(), bytes);
  }
  if (argc == 1) std::filesystem::remove_all(scratch);
  return 0;
}

// Names no window can show whole, as a provider may send them: the first
// layout of a 64 KiB and of a 1 MiB name (a label of one row and one of
// three), and frames of the Live TV page with six names of 1 MiB each among
// ordinary ones (max_frame_s: the longest any frame took, the first included).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/sections.hpp"
#include "headless_pages.hpp"
#include "pages/pages.hpp"
#include "process_memory.hpp"
#include "theme/palette.hpp"
#include "widgets/basics.hpp"

namespace {

std::string repeated(std::string_view words, size_t bytes) {
  std::string text;
  text.reserve(bytes + words.size());
  while (text.size() < bytes) text += words;
  return text;
}

// Six kinds of hostile name: Arabic words, Latin words, one letter under
// endless marks, Devanagari, emoji sequences, CJK without a space.
std::vector<std::string> hostile_names(size_t bytes) {
  std::string marks = "a";
  while (marks.size() < bytes) marks += "\u0301";
  return {repeated("مباشر الجزيرة الرياضية ", bytes), repeated("Sport News Live HD ", bytes), std::move(marks),
          repeated("स्टार भारत हिन्दी ", bytes), repeated("👨\u200D👩\u200D👧🇩🇪", bytes), repeated("日本語放送", bytes)};
}

void first_layout(benchmark::State& state, size_t bytes) {
  kerno::bench::HeadlessPages pages("kerno-hostile-bench", kerno::Catalog{});
  const std::vector<std::string> names = hostile_names(bytes);
  size_t round = 0;
  for (auto _ : state) {
    // A name not laid out before: the first bytes differ each time.
    state.PauseTiming();
    std::string name = std::to_string(round) + names[round % names.size()];
    ++round;
    state.ResumeTiming();
    pages.frame([&] {
      ImDrawList* painter = ImGui::GetWindowDrawList();
      for (int rows : {1, 3}) {
        const kerno::TextBlock block = kerno::text_label(name, 14.0f, kerno::palette::TEXT, 600.0f, rows);
        kerno::paint_text_block(painter, block, ImVec2(10, 10));
      }
    });
  }
}

void BM_FirstLayoutOf64KiBName(benchmark::State& state) { first_layout(state, 64 * 1024); }
BENCHMARK(BM_FirstLayoutOf64KiBName)->Unit(benchmark::kMillisecond)->Iterations(24);

void BM_FirstLayoutOf1MiBName(benchmark::State& state) { first_layout(state, 1024 * 1024); }
BENCHMARK(BM_FirstLayoutOf1MiBName)->Unit(benchmark::kMillisecond)->Iterations(24);

kerno::Catalog live_with_hostile_names() {
  std::vector<std::string> names = hostile_names(1024 * 1024);
  for (int i = 0; i < 300; ++i) names.push_back("Channel " + std::to_string(i + 1) + " HD");
  return kerno::bench::live_channels_named(std::move(names));
}

void BM_LiveTvWithSixNamesOf1MiB(benchmark::State& state) {
  kerno::bench::HeadlessPages pages("kerno-hostile-live-bench", live_with_hostile_names());
  const std::shared_ptr<const kerno::Catalog> shown = pages.app->catalog;
  double longest = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    kerno::Intents intents;
    pages.frame([&] { kerno::browse_page(*pages.app, *pages.images, *shown, kerno::ItemKind::Live, intents); });
    longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["max_frame_s"] = longest;
  state.counters["peak_resident_mib"] = kerno::bench::peak_resident_bytes() / (1024.0 * 1024.0);
}
BENCHMARK(BM_LiveTvWithSixNamesOf1MiB)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

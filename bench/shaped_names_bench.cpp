// The Live TV page scrolling through 3,000 channels, headless: names in
// scripts that are shaped (Devanagari, Bengali, Tamil, Thai, Arabic, Urdu,
// emoji sequences and flags) against plain Latin names, in the same run. And
// what drawing each of the 3,000 shaped names once costs in memory.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/sections.hpp"
#include "headless_pages.hpp"
#include "pages/pages.hpp"
#include "process_memory.hpp"

namespace {

constexpr size_t kChannels = 3'000;

constexpr std::string_view kShapedWords[] = {
    "स्टार",  "भारत",   "हिन्दी",  "समाचार", "বাংলা",  "সংবাদ",  "செய்திகள்", "கலைஞர்",    "ข่าว",
    "สามมิติ", "ช่องวัน", "الجزيرة", "مباشر",  "اردو",   "خبریں",  "🇩🇪",        "👨\u200D👩\u200D👧", "1\uFE0F\u20E3",
};
constexpr std::string_view kLatinWords[] = {
    "Star", "Bharat", "Hindi", "News", "Bangla", "Sangbad", "Seithigal", "Kalaignar", "Khao",
    "Sam",  "Miti",   "One",   "Jazeera", "Live", "Urdu", "Khabrein", "Family", "Sport",
};

kerno::Catalog channels(std::span<const std::string_view> words) {
  std::vector<std::string> names;
  // Three words and a number: every name differs, as a provider's do.
  for (size_t i = 0; i < kChannels; ++i)
    names.push_back(std::string(words[i % words.size()]) + " " + std::string(words[(i * 7 + 3) % words.size()]) +
                    " " + std::string(words[(i * 13 + 5) % words.size()]) + " " + std::to_string(i + 1));
  return kerno::bench::live_channels_named(std::move(names));
}

struct LiveBench : kerno::bench::HeadlessPages {
  explicit LiveBench(std::span<const std::string_view> words) : HeadlessPages("kerno-shaped-bench", channels(words)) {}

  void frame() {
    const std::shared_ptr<const kerno::Catalog> shown = app->catalog;
    kerno::Intents intents;
    HeadlessPages::frame([&] { kerno::browse_page(*app, *images, *shown, kerno::ItemKind::Live, intents); });
  }
  // A few rows further down, as a mouse wheel does; from the top again at the end.
  void scroll(float& offset) {
    offset += 120.0f;
    if (offset > 60.0f * static_cast<float>(kChannels)) offset = 0.0f;
    app->section_view(kerno::ItemKind::Live).scroll_request = offset;
    frame();
  }
};

void scrolling(benchmark::State& state, std::span<const std::string_view> words) {
  LiveBench bench(words);
  float offset = 0.0f;
  // Once through the whole list first: the frames timed draw names already
  // shaped, as a list scrolled back and forth does, and names met anew.
  for (size_t i = 0; i < kChannels / 2; ++i) bench.scroll(offset);
  for (auto _ : state) bench.scroll(offset);
  const kerno::TextShaper& shaper = bench.fonts.shaper();
  state.counters["shaped_lines"] = static_cast<double>(shaper.cached_lines());
  state.counters["shaped_kib"] = static_cast<double>(shaper.cached_bytes()) / 1024.0;
  state.counters["glyphs"] = static_cast<double>(shaper.atlas_glyphs());
  state.counters["atlas_h"] = static_cast<double>(shaper.texture()->Height);
  state.counters["peak_resident_mib"] = kerno::bench::peak_resident_bytes() / (1024.0 * 1024.0);
}

void BM_LiveScrollingLatinNames(benchmark::State& state) { scrolling(state, kLatinWords); }
BENCHMARK(BM_LiveScrollingLatinNames)->Unit(benchmark::kMicrosecond);

void BM_LiveScrollingShapedNames(benchmark::State& state) { scrolling(state, kShapedWords); }
BENCHMARK(BM_LiveScrollingShapedNames)->Unit(benchmark::kMicrosecond);

}  // namespace

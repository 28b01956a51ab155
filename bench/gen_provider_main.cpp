// kerno-gen-provider OUTDIR [LIVE MOVIES SERIES]: writes the large test
// provider (the seven Xtream Codes answers and the M3U playlist) into OUTDIR,
// with the default counts or the ones given.

#include <charconv>
#include <cstdio>
#include <cstring>

#include "support/provider_gen.hpp"

namespace {

bool read_count(const char* text, uint32_t& count) {
  auto [end, error] = std::from_chars(text, text + std::strlen(text), count);
  return error == std::errc() && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  kerno::ProviderShape shape;
  if (argc != 2 && !(argc == 5 && read_count(argv[2], shape.live) && read_count(argv[3], shape.movies) &&
                     read_count(argv[4], shape.series))) {
    std::fputs("usage: kerno-gen-provider OUTDIR [LIVE MOVIES SERIES]\n", stderr);
    return 2;
  }
  kerno::ProviderFiles files = kerno::generate_provider(shape);
  if (kerno::Status status = kerno::write_provider(files, argv[1]); !status.ok()) {
    std::fprintf(stderr, "kerno-gen-provider: %s\n", status.error().c_str());
    return 1;
  }
  return 0;
}

// kerno-gen-provider OUTDIR: writes the large test provider (the seven Xtream
// Codes answers and the M3U playlist) into OUTDIR.

#include <cstdio>

#include "support/provider_gen.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: kerno-gen-provider OUTDIR\n", stderr);
    return 2;
  }
  kerno::ProviderFiles files = kerno::generate_provider();
  if (kerno::Status status = kerno::write_provider(files, argv[1]); !status.ok()) {
    std::fprintf(stderr, "kerno-gen-provider: %s\n", status.error().c_str());
    return 1;
  }
  return 0;
}

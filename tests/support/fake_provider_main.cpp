// kerno-fake-provider DIR [--port N]: serves a folder of saved provider
// answers on 127.0.0.1 ("player_api.php?action=A" gives A.json, the login
// player_api.json, any other path the file of that name), prints the port on
// the first line of its output, then "METHOD TARGET" of each request, and runs until it gets SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "support/fake_provider.hpp"

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--port")) {
    std::fputs("usage: kerno-fake-provider DIR [--port N]\n", stderr);
    return 2;
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // Blocked before the server's threads start, so that they inherit it and
  // only sigwait below receives the signal.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  try {
    kerno::testing::FakeProvider provider(argc == 4 ? std::atoi(argv[3]) : 0);
    provider.serve_directory(argv[1]);
    std::printf("%d\n", provider.port());
    std::fflush(stdout);
    // After the port, one line per request: end-to-end tests read what the
    // program asked for.
    provider.set_request_log(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kerno-fake-provider: %s\n", error.what());
    return 1;
  }
  return 0;
}

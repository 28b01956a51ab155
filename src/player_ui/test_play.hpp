#pragma once
// End-to-end tests start playback without the library pages: in builds with
// the test report, when the file named by KERNO_TEST_PLAY_FILE appears, its
// one line "Live|name|address" (or "Movie|…", "Series|…") is played and the
// file removed. Elsewhere this does nothing.

namespace kerno {

class App;

void run_test_play_request(App& app);

}  // namespace kerno

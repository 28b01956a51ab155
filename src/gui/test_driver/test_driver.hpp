#pragma once
// What end-to-end tests ask of the window program beyond a user's own
// input. Compiled only into builds with the test report, and called by the
// frame only there; it drives the App through the same intents as a user.

#include "app/environment.hpp"
#include "app/intents.hpp"

namespace kerno::test_driver {

// Before the App is made: KERNO_TEST_SERVICE_BASE points the vendor's
// services at a loopback server (which speaks plain HTTP).
void adjust_environment(AppEnv& env);

// Once the window and the toolkit exist: KERNO_TEST_DOUBLE_CLICK_SECONDS
// widens the double-click time, as a sanitizer build on a busy machine may
// draw the frames of a double click's four mouse events slower than that.
void on_window_created();

// Each frame before drawing: when the file named by KERNO_TEST_PLAY_FILE
// appears, its one line "Live|name|address" (or "Movie|…", "Series|…") is
// played as a user's play request, and the file removed. Playback starts
// without the library pages.
void before_frame(const App& app, Intents& intents);

}  // namespace kerno::test_driver

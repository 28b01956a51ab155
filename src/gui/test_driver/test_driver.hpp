#pragma once
// Only in builds with the test report; drives the App through the same intents as a user.

#include "app/environment.hpp"
#include "app/intents.hpp"

namespace kerno::test_driver {

// KERNO_TEST_SERVICE_BASE points the vendor's services at a loopback server (plain HTTP).
void adjust_environment(AppEnv& env);

// KERNO_TEST_DOUBLE_CLICK_SECONDS: a sanitizer build on a busy machine may draw a double click slower than the default.
void on_window_created();

// Plays the line "Live|name|address" ("Movie|…", "Series|…") of the file KERNO_TEST_PLAY_FILE names, and removes it.
void before_frame(const App& app, Intents& intents);

}  // namespace kerno::test_driver

/*
 * Hooks that let a test run steer the App through environment variables; the play request is a
 * file that is read and removed, so each line written to it plays once.
 */
#include "test_driver/test_driver.hpp"

#include <imgui.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "util/test_report.hpp"

namespace kerno::test_driver {

void adjust_environment(AppEnv& env) {
  if (const char* base = std::getenv("KERNO_TEST_SERVICE_BASE")) {
    env.service_base = base;
    env.installer_policy.require_https = false;
  }
}

void on_window_created() {
  if (const char* seconds = std::getenv("KERNO_TEST_DOUBLE_CLICK_SECONDS"); seconds && test_report::active())
    ImGui::GetIO().MouseDoubleClickTime = std::strtof(seconds, nullptr);
}

void before_frame(const App& app, Intents& intents) {
  // A request waits for the built-in player, which starts after the first frame.
  if (!test_report::active() || app.player_starting) return;
  const char* path = std::getenv("KERNO_TEST_PLAY_FILE");
  if (path == nullptr || *path == '\0') return;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return;
  std::string line;
  {
    std::ifstream in(path);
    std::getline(in, line);
  }
  // Removed right after reading, even when the line turns out malformed, so a bad line is not read
  // again on every frame.
  std::filesystem::remove(path, error);
  const size_t first = line.find('|');
  // second stays npos when there is no first bar, so a line with fewer than two bars is dropped;
  // for "Live|a|b", first is 4, second is 6, name "a", url "b".
  const size_t second = first == std::string::npos ? first : line.find('|', first + 1);
  if (second == std::string::npos) return;
  const std::string kind = line.substr(0, first);
  ItemFields fields;
  // Any kind other than Live or Series plays as a Movie.
  fields.kind = kind == "Live" ? ItemKind::Live : kind == "Series" ? ItemKind::Series : ItemKind::Movie;
  fields.name = line.substr(first + 1, second - first - 1);
  fields.url = line.substr(second + 1);
  fields.key = "test:" + fields.name;
  intents.push(ask::PlayItem{make_item(fields), ""});
}

}  // namespace kerno::test_driver

#include "player_ui/test_play.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.hpp"
#include "text/text.hpp"
#include "util/test_report.hpp"

namespace kerno {

void run_test_play_request(App& app) {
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
  std::filesystem::remove(path, error);
  const size_t first = line.find('|');
  const size_t second = first == std::string::npos ? first : line.find('|', first + 1);
  if (second == std::string::npos) return;
  const std::string kind = line.substr(0, first);
  ItemFields fields;
  fields.kind = kind == "Live" ? ItemKind::Live : kind == "Series" ? ItemKind::Series : ItemKind::Movie;
  fields.name = line.substr(first + 1, second - first - 1);
  fields.url = line.substr(second + 1);
  fields.key = "test:" + fields.name;
  const Item item = make_item(fields);
  // Test machines have no sound card: without this, files with sound fail.
  if (app.player) app.player->set_property("ao", "null");
  app.play_item(item, "");
}

}  // namespace kerno

#pragma once
// What background jobs send to the interface thread: one value per result.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "app/catalog_views.hpp"
#include "app/channel.hpp"
#include "cloud/pairing.hpp"
#include "model/records.hpp"
#include "platform/file_chooser.hpp"
#include "players/builtin_player.hpp"
#include "updater/update.hpp"
#include "util/result.hpp"
#include "xtream/details.hpp"

namespace kerno {

// Who asked for an update check: the check at start tells only of a newer
// version; one the user asked for tells every outcome.
enum class UpdateAsker : uint8_t { Start, User };

namespace msg {

struct PlaylistLoaded {
  Result<Catalog> result;
  uint64_t playlist_id = 0;
  bool from_cache = false;
  bool refresh_follows = false;
  uint64_t load_number = 0;
  // Worked out on the job's thread, so that installing the catalogue costs
  // the interface thread nothing; none: the App works them out.
  std::optional<CatalogViews> views;
};

struct AccountLoaded {
  Account account;
  uint64_t playlist_id = 0;
  uint64_t load_number = 0;
};

struct SeriesInfoLoaded {
  Result<SeriesInfo> result;
  uint64_t playlist_id = 0;
  uint64_t series_id = 0;
};

struct VodInfoLoaded {
  Result<VodInfo> result;
  uint64_t playlist_id = 0;
  uint64_t stream_id = 0;
};

struct EpgLoaded {
  Result<std::vector<EpgEntry>> result;
  uint64_t playlist_id = 0;
  uint64_t stream_id = 0;
};

struct UpdateChecked {
  Result<std::optional<UpdateInfo>> result;
  UpdateAsker asker = UpdateAsker::Start;
};

struct UpdateDownloaded {
  Result<std::filesystem::path> result;
};

struct DeviceRegistered {
  DeviceRegistration registration;
};

struct DeviceStatusLoaded {
  Result<DeviceStatus> result;
};

struct DeviceUnknown {};

struct SubtitleFileChosen {
  platform::ChooserAnswer answer;
};

struct PlaylistFileChosen {
  platform::ChooserAnswer answer;
};

struct ProgramChosen {
  platform::ChooserAnswer answer;
};

// The step that finishes the start on the interface thread, or why there is
// no built-in player.
struct PlayerStarted {
  Result<std::function<std::shared_ptr<BuiltinPlayer>()>> result;
};

// A look at the address of the stream that failed in play number `session`:
// the cause in words the user can act on, or none when it told nothing more.
struct AddressChecked {
  uint64_t session = 0;
  std::optional<std::string> cause;
  bool refused = false;  // the server sent the stream where no player goes
};

// The look at an address before it is handed to another program (hand-over number `number`). `refusal`: why it is
// not handed over (it leads away, the look could not read all a player would, or could not run at all).
struct HandOverChecked {
  uint64_t number = 0;
  Item item;
  std::string subtitle;
  uint64_t session = 0;  // the built-in player's session it was asked from, 0 for none
  std::optional<std::string> refusal;
  bool leads_away = false;  // the refusal is where the address leads: no player may open it
};

}  // namespace msg

using AppMsg = std::variant<msg::PlaylistLoaded, msg::AccountLoaded, msg::SeriesInfoLoaded, msg::VodInfoLoaded,
                            msg::EpgLoaded, msg::UpdateChecked, msg::UpdateDownloaded, msg::DeviceRegistered,
                            msg::DeviceStatusLoaded, msg::DeviceUnknown, msg::SubtitleFileChosen,
                            msg::PlaylistFileChosen, msg::ProgramChosen, msg::PlayerStarted, msg::AddressChecked,
                            msg::HandOverChecked>;

using AppChannel = Channel<AppMsg>;
using AppSender = AppChannel::Sender;

}  // namespace kerno

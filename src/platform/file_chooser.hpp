#pragma once
// The desktop's own file-open dialog, run as a separate program (zenity,
// then kdialog) with an argument list: nothing the user or a playlist
// provides reaches a shell. It blocks until the user answers, so callers on
// the interface thread start it on a thread of its own.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kerno::platform {

// One name filter: "Playlists" with the extensions "m3u", "m3u8", "txt".
// Upper-case spellings are accepted too.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

enum class ChooserOutcome { Chosen, Cancelled, Unavailable };

struct FileChoice {
  ChooserOutcome outcome = ChooserOutcome::Unavailable;
  std::filesystem::path path;  // Chosen only
};

// The argument lists of the two choosers (without the program name).
std::vector<std::string> zenity_arguments(const std::string& title, const FileFilter& filter);
std::vector<std::string> kdialog_arguments(const std::string& title, const FileFilter& filter);

// Runs the first chooser found on PATH and waits for its answer. Unavailable
// when none is installed or none could show a dialog.
FileChoice choose_file(const std::string& title, const FileFilter& filter);

// A chooser running on its own thread; the interface polls it each frame.
class PendingFileChoice {
 public:
  // The answer once the dialog closed (taken once), none while it is open.
  std::optional<FileChoice> take();
  void finish(FileChoice choice);

 private:
  std::mutex lock_;
  std::optional<FileChoice> answer_;
};

// Starts `choose_file` on a new thread; `on_done` runs on that thread after
// the answer is stored (a repaint request). A thread that cannot start gives
// Unavailable at once.
std::shared_ptr<PendingFileChoice> start_file_choice(const std::string& title, const FileFilter& filter,
                                                     std::function<void()> on_done);

}  // namespace kerno::platform

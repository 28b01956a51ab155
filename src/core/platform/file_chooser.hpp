#pragma once
// zenity, then kdialog, run with an argument list and no shell. Blocks until the user answers: call it off the
// interface thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kerno::platform {

struct FileChoice {
  std::string title;
  std::string filter_name;              // "Subtitles"; empty: any file
  std::vector<std::string> extensions;  // lower case, without the dot; upper case is accepted too
  std::optional<std::filesystem::path> start_folder;
  bool program = false;                 // any executable program, starting in /usr/bin
};

// None when the user cancelled or no chooser is installed.
std::optional<std::filesystem::path> choose_file(const FileChoice& choice);

std::vector<std::string> zenity_command(const FileChoice& choice);
std::vector<std::string> kdialog_command(const FileChoice& choice);

// The first line of a chooser's output, when it is absolute.
std::optional<std::filesystem::path> chosen_path(const std::string& output);

enum class ChooserOutcome { Chosen, Cancelled, Unavailable };

// What every notice about a missing chooser begins with; each adds what to do instead.
inline constexpr std::string_view kNoFileChooser = "No file chooser is installed.";

struct ChooserAnswer {
  ChooserOutcome outcome = ChooserOutcome::Unavailable;
  std::filesystem::path path;  // Chosen only
};

bool file_chooser_available();

// Tells a cancel from a computer without a chooser.
ChooserAnswer ask_for_file(const FileChoice& choice);

}  // namespace kerno::platform

#pragma once
// The desktop's own "open file" window, run as a separate program (zenity,
// then kdialog) with an argument list and no shell. It blocks until the user
// answers: call it off the interface thread.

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

// The chosen file; none when the user cancelled or no chooser is installed.
std::optional<std::filesystem::path> choose_file(const FileChoice& choice);

// The command lines, program first.
std::vector<std::string> zenity_command(const FileChoice& choice);
std::vector<std::string> kdialog_command(const FileChoice& choice);

// What a chooser printed, made a path: the first line, when it is absolute.
std::optional<std::filesystem::path> chosen_path(const std::string& output);

enum class ChooserOutcome { Chosen, Cancelled, Unavailable };

// What every notice about a missing chooser begins with; each adds what to do instead.
inline constexpr std::string_view kNoFileChooser = "No file chooser is installed.";

struct ChooserAnswer {
  ChooserOutcome outcome = ChooserOutcome::Unavailable;
  std::filesystem::path path;  // Chosen only
};

// Whether a chooser (zenity or kdialog) is on PATH.
bool file_chooser_available();

// `choose_file` that tells a cancel from a computer without a chooser.
ChooserAnswer ask_for_file(const FileChoice& choice);

}  // namespace kerno::platform

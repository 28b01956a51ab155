/*
 * Asks the user to pick a file through an external dialog program, trying zenity first and kdialog
 * second, each looked up on the search path. Both argument lists are built from the same
 * FileChoice: the title, a start folder (the choice's own, else /usr/bin when a program is
 * wanted), and a filter of extension patterns. The first chooser that actually runs decides the
 * answer, and only an absolute first line of its output counts as a path. ask_for_file keeps a
 * missing chooser apart from a cancel.
 */
#include "platform/file_chooser.hpp"

#include "platform/process.hpp"

#include <thread>

namespace kerno::platform {

namespace {

// "*.srt *.SRT ..." : both cases, since the choosers match case-sensitively.
std::string patterns(const FileChoice& choice) {
  std::string out;
  for (const std::string& extension : choice.extensions) {
    std::string upper = extension;
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (!out.empty()) out += ' ';
    out += "*." + extension;
    // For {"srt", "mp4"} this gives "*.srt *.SRT *.mp4 *.MP4"; an extension with no lowercase
    // letters is added once.
    if (upper != extension) out += " *." + upper;
  }
  return out;
}

std::optional<std::filesystem::path> start_folder(const FileChoice& choice) {
  if (choice.start_folder) return choice.start_folder;
  if (choice.program) return std::filesystem::path("/usr/bin");
  return std::nullopt;
}

}  // namespace

std::vector<std::string> zenity_command(const FileChoice& choice) {
  std::vector<std::string> command = {"zenity", "--file-selection", "--title=" + choice.title};
  // A trailing slash makes zenity open the folder rather than select it.
  if (auto folder = start_folder(choice)) command.push_back("--filename=" + (*folder / "").string());
  if (!choice.extensions.empty()) {
    command.push_back("--file-filter=" + choice.filter_name + " | " + patterns(choice));
    command.emplace_back("--file-filter=All files | *");
  }
  return command;
}

std::vector<std::string> kdialog_command(const FileChoice& choice) {
  std::vector<std::string> command = {"kdialog", "--title", choice.title, "--getopenfilename"};
  // kdialog takes the start folder as a positional argument, so the current folder is passed when
  // none is set.
  command.push_back(start_folder(choice).value_or(std::filesystem::path(".")).string());
  if (!choice.extensions.empty()) command.push_back(choice.filter_name + " (" + patterns(choice) + ")");
  return command;
}

std::optional<std::filesystem::path> chosen_path(const std::string& output) {
  // With no newline, find returns npos and substr keeps the whole output.
  std::string line = output.substr(0, output.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Empty output or any text not starting with '/' counts as no choice.
  if (line.empty() || line.front() != '/') return std::nullopt;
  return std::filesystem::path(line);
}

std::optional<std::filesystem::path> choose_file(const FileChoice& choice) {
  for (const auto& command : {zenity_command(choice), kdialog_command(choice)}) {
    const std::filesystem::path program = find_on_path(command.front());
    if (program.empty()) continue;
    std::optional<ProgramOutput> ran = run_and_read(program, {command.begin() + 1, command.end()});
    // A chooser that ran has answered, even with a cancel: the next one is not asked.
    if (!ran) continue;
    // A nonzero exit, such as a cancel, ends the search with no path.
    if (ran->exit_code != 0) return std::nullopt;
    return chosen_path(ran->output);
  }
  return std::nullopt;
}

bool file_chooser_available() {
  return !find_on_path("zenity").empty() || !find_on_path("kdialog").empty();
}

ChooserAnswer ask_for_file(const FileChoice& choice) {
  if (!file_chooser_available()) return ChooserAnswer{};
  std::optional<std::filesystem::path> path = choose_file(choice);
  // No installed chooser gives the default answer, while a chooser that returned no usable path
  // counts as Cancelled.
  return path ? ChooserAnswer{ChooserOutcome::Chosen, *path} : ChooserAnswer{ChooserOutcome::Cancelled, {}};
}

}  // namespace kerno::platform

/*
 * Decides where a screenshot is written and what it is called. The file goes into a folder under
 * the user's pictures, named after the title made safe, a local time stamp and, when that name is
 * taken, a number. The caller gets the folder and the stamp, then passes them with the title and
 * any names already handed out to free_screenshot_path. shown_folder writes the folder for the
 * notice.
 */
#include "players/screenshots.hpp"

#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "platform/user_folders.hpp"
#include "store/files.hpp"
#include "text/text.hpp"

namespace kerno {

namespace {

// With the stamp, the number and ".png" the name stays well under the usual 255-byte limit.
constexpr size_t kMaxTitleBytes = 180;

}  // namespace

std::string sanitize_file_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  int32_t at = 0;
  const auto length = static_cast<int32_t>(text.size());
  while (at < length) {
    const int32_t start = at;
    UChar32 c = 0;
    // Reads one code point at a time. An invalid UTF-8 sequence yields a negative value and
    // becomes a single '_', so the output is never longer than the input; "News/Sport 24.7"
    // becomes "News_Sport 24_7".
    U8_NEXT(text.data(), at, length, c);
    // Marks too: an Indic name keeps its vowel signs, which are marks, not letters.
    constexpr uint32_t kKept = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    const bool keep = c >= 0 && ((U_GET_GC_MASK(c) & kKept) != 0 || c == ' ' || c == '-');
    if (keep) {
      out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(at - start)));
    } else {
      out.push_back('_');
    }
  }
  return out;
}

std::string screenshot_time_stamp(int64_t unix_seconds) {
  const auto seconds = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  // A failed conversion or format gives an all-zero stamp of the same shape.
  if (localtime_r(&seconds, &local) == nullptr) return "0000-00-00 00-00-00";
  char buffer[64];
  if (std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H-%M-%S", &local) == 0) return "0000-00-00 00-00-00";
  return buffer;
}

std::filesystem::path screenshot_folder() {
  std::filesystem::path base = platform::pictures_folder().value_or(data_dir());
  std::filesystem::path folder = base / "Kerno";
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    // Only the parents are made by create_directories; the last folder goes through mkdir so that
    // it gets mode 0700, trimmed by the umask.
    std::filesystem::create_directories(base, error);
    if (::mkdir(folder.c_str(), 0700) != 0) {
      // Someone else may have made it meanwhile; the writer finds out otherwise.
    }
  }
  return folder;
}

std::filesystem::path free_screenshot_path(const std::filesystem::path& folder, std::string_view title,
                                           std::string_view stamp,
                                           const std::vector<std::filesystem::path>& reserved) {
  std::string safe(trim_unicode(sanitize_file_name(title)));
  if (safe.size() > kMaxTitleBytes) {
    size_t cut = kMaxTitleBytes;
    // Never cut inside a character.
    while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80) --cut;
    safe.resize(cut);
  }
  const std::string stem = safe + " " + std::string(stamp);
  std::filesystem::path path = folder / (stem + ".png");
  std::error_code error;
  // A failing exists() reports false, so an unreadable candidate counts as free unless it is
  // reserved.
  auto taken = [&](const std::filesystem::path& candidate) {
    return std::filesystem::exists(candidate, error) ||
           std::find(reserved.begin(), reserved.end(), candidate) != reserved.end();
  };
  // Numbers run from 2 up to 9999; past that the last candidate is returned even if it is taken.
  for (int number = 2; taken(path) && number < 10'000; ++number) {
    path = folder / (stem + " (" + std::to_string(number) + ").png");
  }
  return path;
}

std::string shown_folder(const std::filesystem::path& folder) {
  const char* home = std::getenv("HOME");
  // Only an absolute HOME is used. The home folder itself reads "~", a folder inside it "~/…", and
  // anything outside (a relative path starting with "..") keeps its full path.
  if (home != nullptr && home[0] == '/') {
    const std::filesystem::path home_path = std::filesystem::path(home).lexically_normal();
    const std::filesystem::path relative = folder.lexically_normal().lexically_relative(home_path);
    if (!relative.empty() && *relative.begin() != "..") {
      return relative == "." ? std::string("~") : "~/" + relative.string();
    }
  }
  return folder.string();
}

}  // namespace kerno

#pragma once
// The location file: "Library/Application Support/Marquo/location.json" in the user's home.
//
// The location helper (`Place`, in the location application and in the installer) writes it;
// the screen saver's location store reads it. Both take its path from `LocationFile::path`, so
// they always name the same file. This library links neither Qt nor the location service.
//
// The file is UTF-8, one JSON object on one line with no spaces and no line end, in exactly
// one of two forms: {"lat":-33.9,"lon":151.2} (each number rounded to one decimal, "-0.0"
// kept) or {"denied":true}. It is always replaced whole and atomically, so a reader sees the
// old file or the new one, never a part.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marquo::LocationFile {

// The file's place below the home folder.
inline constexpr std::string_view RELATIVE_PATH = "Library/Application Support/Marquo/location.json";
// The whole file after a refusal: 15 characters.
inline constexpr std::string_view DENIED_TEXT = "{\"denied\":true}";

// The location file of the user running the process: RELATIVE_PATH below the home folder as
// the process sees it (cal::user().home: $HOME when it is an absolute path, else the account's
// home; tests set it with a cal::UserOverride). Absent when no home folder is known; callers
// then treat the file as missing. Looked up afresh on every call. Any thread.
std::optional<std::filesystem::path> path();

// x × 10 taken to the nearest integer, halves away from zero, divided by 10: 151.25 gives
// 151.3, -0.05 gives -0.1, and -0.04 gives -0.0.
double tenth(double x);

// The fix form, {"lat":%.1f,"lon":%.1f} of the two values each first taken to a tenth. Meant
// for degrees (latitude within ±90, longitude within ±180); a value so large that the text
// would not fit a short line gives an empty text.
std::string fixText(double latitude, double longitude);

struct WriteOutcome {
  enum class Failure {
    None,
    CreatingFolder,    // the folder (or one above it) could not be made; something else may be there
    WritingTemporary,  // the temporary file beside the location file could not be made or written
    Replacing,         // the temporary file could not take the location file's place
  };
  Failure failure = Failure::None;
  std::string detail;  // the system's error text when something failed

  bool succeeded() const { return failure == Failure::None; }
};

// Writes `text` as the whole file at `file`: makes the folders that hold it, writes a
// temporary file in the same folder, flushes it to disk and renames it over `file` in one
// step. On any failure the temporary file is removed and whatever was at `file` before stays
// exactly as it was.
WriteOutcome write(const std::filesystem::path& file, std::string_view text);

}  // namespace marquo::LocationFile

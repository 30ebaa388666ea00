#pragma once
// One coarse position for the location helper: `Place` asks the location source once, writes
// the outcome to the location file (locator/file/location_file.h), logs it with the prefix
// "Marquo location: ", and hands the latitude to one callback.
//
// The location application runs one `Place` and ends when it answers; the installer runs one
// at every launch and uses the latitude for its wallpaper. Each program makes one `Place`,
// keeps it for the life of the process, and calls `ask` on it once.
//
// How a request ends:
//   - MARQUO_LOCATION is exactly "deny": "refused (test)", the file holds {"denied":true}, no
//     latitude. The source is not asked.
//   - permission restricted or denied (at once or when the user answers): "denied", the file
//     holds {"denied":true}, no latitude.
//   - a position arrives: "allowed", the file holds the fix, the latitude to a tenth.
//   - FIX seconds pass after permission was granted without a position, or the location
//     service cannot be reached at all: "no fix", the file is left exactly as it was, no
//     latitude.
// While the user has not answered the permission question no time limit runs: the request
// waits as long as the user does.
//
// Main thread only: made, asked and destroyed there, on the loop that `loop::current()`
// gives, which the source's answers and the time limit's timer come from.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/location/location_source.h"
#include "platform/loop/loop.h"

namespace marquo {

class Place final : private location::LocationSource::Delegate {
 public:
  // Called once with the latitude rounded to a tenth (the value written to the file) or with
  // nothing. The callback may destroy the `Place`.
  using Done = std::function<void(std::optional<double> latitude)>;

  // Seconds allowed for a position once permission is granted.
  static constexpr double FIX = 15.0;

  // The location file this component writes (LocationFile::path); absent without a home.
  static std::optional<std::filesystem::path> file();

  // Takes the source; nothing is asked of it and nothing is shown until `ask`.
  explicit Place(std::unique_ptr<location::LocationSource> manager);
  ~Place() override;
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

  // Starts the one request. A callback given to an earlier `ask` that has not been called yet
  // is dropped without being called. With MARQUO_LOCATION "deny" (or a permission already
  // refused) `done` is called before `ask` returns.
  void ask(Done done);

 private:
  enum class Denial { NotDenied, Denied };

  // The permission step: on a refusal, answer; once granted, arm the time limit and start
  // updates; while undetermined, wait.
  void authorizationChanged(location::LocationSource& source) override;
  void locationsUpdated(location::LocationSource& source,
                        const std::vector<location::Coordinate>& locations) override;
  void failed(location::LocationSource& source, std::string_view error) override;
  void unavailable(location::LocationSource& source, std::string_view reason) override;

  // Ends the request with the first outcome; later ones find no callback and do nothing.
  void finish(std::optional<location::Coordinate> coordinate, std::string_view reason, Denial denied);

  std::unique_ptr<location::LocationSource> mManager;
  Done mDone;                         // the pending answer; empty before `ask` and after the outcome
  std::optional<loop::Timer> mLimit;  // the fix time limit: armed at most once, cancelled by the outcome
};

}  // namespace marquo

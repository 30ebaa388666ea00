#include "locator/place/place.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "locator/file/location_file.h"
#include "platform/log/log.h"

namespace marquo {
namespace {

constexpr std::string_view PREFIX = "Marquo location: ";

void logLine(std::string_view text, log::Level level = log::Level::Info) {
  std::string line(PREFIX);
  line += text;
  log::systemLog(line, level);
}

bool refusedForTesting() {
  const char* value = std::getenv("MARQUO_LOCATION");
  return value != nullptr && std::string_view(value) == "deny";
}

// A position the service reported that can be written: finite and within the degree ranges.
bool usable(const location::Coordinate& coordinate) {
  return std::isfinite(coordinate.latitude) && std::isfinite(coordinate.longitude) &&
         std::abs(coordinate.latitude) <= 90.0 && std::abs(coordinate.longitude) <= 180.0;
}

std::string_view failureText(LocationFile::WriteOutcome::Failure failure) {
  switch (failure) {
    case LocationFile::WriteOutcome::Failure::CreatingFolder:
      return "could not create its folder";
    case LocationFile::WriteOutcome::Failure::WritingTemporary:
      return "could not write the new file";
    case LocationFile::WriteOutcome::Failure::Replacing:
      return "could not replace the old file";
    case LocationFile::WriteOutcome::Failure::None:
      break;
  }
  return "";
}

// Writes `text` and logs the outcome: "stored" only when the file now holds it.
void store(std::string_view reason, std::string_view text) {
  const std::string head = std::string(reason) + ", ";
  const std::optional<std::filesystem::path> file = Place::file();
  if (!file) {
    logLine(head + "not stored " + std::string(text) + ": no home folder", log::Level::Error);
    return;
  }
  const LocationFile::WriteOutcome outcome = LocationFile::write(*file, text);
  if (!outcome.succeeded()) {
    logLine(head + "not stored " + std::string(text) + " in " + file->string() + ": " +
                std::string(failureText(outcome.failure)) + " (" + outcome.detail + ")",
            log::Level::Error);
    return;
  }
  logLine(head + "stored " + std::string(text));
}

}  // namespace

std::optional<std::filesystem::path> Place::file() {
  return LocationFile::path();
}

Place::Place(std::unique_ptr<location::LocationSource> manager) : mManager(std::move(manager)) {}

Place::~Place() {
  mManager->setDelegate(nullptr);
}

void Place::ask(Done done) {
  mDone = std::move(done);
  if (refusedForTesting()) {
    finish(std::nullopt, "refused (test)", Denial::Denied);
    return;
  }
  mManager->setDelegate(this);
  if (mManager->authorization() != location::Authorization::NotDetermined) {
    authorizationChanged(*mManager);
    return;
  }
  logLine("asking");
  mManager->requestAuthorization();
}

void Place::authorizationChanged(location::LocationSource& source) {
  switch (source.authorization()) {
    case location::Authorization::Restricted:
    case location::Authorization::Denied:
      finish(std::nullopt, "denied", Denial::Denied);
      return;
    case location::Authorization::NotDetermined:
      return;  // the question is still open: no time limit runs
    case location::Authorization::Granted:
      break;
  }
  if (!mDone || mLimit) return;  // the request is over, or already running
  mLimit = loop::current().once(FIX, [this] { finish(std::nullopt, "no fix", Denial::NotDenied); });
  mManager->startUpdates();
}

void Place::locationsUpdated(location::LocationSource&, const std::vector<location::Coordinate>& locations) {
  if (locations.empty()) return;
  const location::Coordinate& last = locations.back();
  if (!usable(last)) {
    logLine("ignored a position out of range", log::Level::Error);
    return;
  }
  finish(last, "allowed", Denial::NotDenied);
}

// Failures on the way are left to the time limit, which ends the request with "no fix".
void Place::failed(location::LocationSource&, std::string_view) {}

// No service to ask: nothing is known, so the file keeps what an earlier request left.
void Place::unavailable(location::LocationSource&, std::string_view) {
  finish(std::nullopt, "no fix", Denial::NotDenied);
}

void Place::finish(std::optional<location::Coordinate> coordinate, std::string_view reason, Denial denied) {
  if (!mDone) return;
  Done done = std::move(mDone);
  mDone = nullptr;
  if (mLimit) mLimit->cancel();
  mManager->stopUpdates();

  if (coordinate) {
    store(reason, LocationFile::fixText(coordinate->latitude, coordinate->longitude));
  } else if (denied == Denial::Denied) {
    store(reason, LocationFile::DENIED_TEXT);
  } else {
    logLine(std::string(reason) + ", file left as it was");
  }
  // Last: the callback may end the program or destroy this `Place`.
  done(coordinate ? std::optional<double>(LocationFile::tenth(coordinate->latitude)) : std::nullopt);
}

}  // namespace marquo

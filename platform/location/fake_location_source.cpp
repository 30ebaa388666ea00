/*
 * Plays the location service by hand: positions and errors given by a test reach the delegate
 * before the call returns, and are dropped, not queued, when no delegate is set.
 */
#include "platform/location/fake_location_source.h"

namespace marquo::location {

FakeLocationSource::FakeLocationSource(Authorization initial) : mAuthorization(initial) {}

void FakeLocationSource::startUpdates() {
  ++mUpdateStarts;
  mUpdating = true;
}

void FakeLocationSource::answer(Authorization authorization) {
  // Stored first, because the delegate reads the new status from the source during its call.
  mAuthorization = authorization;
  if (mDelegate != nullptr) mDelegate->authorizationChanged(*this);
}

void FakeLocationSource::deliver(const std::vector<Coordinate>& locations) {
  if (mDelegate != nullptr) mDelegate->locationsUpdated(*this, locations);
}

void FakeLocationSource::fail(const std::string& error) {
  if (mDelegate != nullptr) mDelegate->failed(*this, error);
}

void FakeLocationSource::becomeUnavailable(const std::string& reason) {
  if (mDelegate != nullptr) mDelegate->unavailable(*this, reason);
}

}  // namespace marquo::location

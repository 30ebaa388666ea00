#pragma once
// A location source for tests: it records what the program asks and answers only when the
// test says so, standing in for the user and the location service. A test that never calls
// `answer` plays a user who never answers the permission question.
#include <string>
#include <vector>

#include "platform/location/location_source.h"

namespace marquo::location {

class FakeLocationSource final : public LocationSource {
 public:
  explicit FakeLocationSource(Authorization initial = Authorization::NotDetermined);

  void setDelegate(Delegate* delegate) override { mDelegate = delegate; }
  Authorization authorization() const override { return mAuthorization; }
  void requestAuthorization() override { ++mAuthorizationRequests; }
  void startUpdates() override;
  void stopUpdates() override { mUpdating = false; }

  // What the program did.
  Delegate* delegate() const { return mDelegate; }
  int authorizationRequests() const { return mAuthorizationRequests; }
  int updateStarts() const { return mUpdateStarts; }
  bool updating() const { return mUpdating; }

  // What the user and the service do; each tells the delegate, if one is set, at once.
  void answer(Authorization authorization);
  // Delivers even while updates are off, as a late answer of a real service would.
  void deliver(const std::vector<Coordinate>& locations);
  void fail(const std::string& error);
  void becomeUnavailable(const std::string& reason);

 private:
  Delegate* mDelegate = nullptr;
  Authorization mAuthorization;
  int mAuthorizationRequests = 0;
  int mUpdateStarts = 0;
  bool mUpdating = false;
};

}  // namespace marquo::location

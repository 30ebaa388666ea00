#pragma once
// The location application: a program without window whose only job is to run one `Place`
// request and end with exit status 0 when it answers (at once on a refusal or a position, 15 s
// after permission was granted without one, never while the user has not answered).
#include "locator/place/place.h"

namespace marquo {

class App {
 public:
  // The name GeoClue and the user's location agent know the application by.
  static constexpr const char* DESKTOP_ID = "studio.pellwick.marquo.location";

  // Makes the `Place` on the system's location source; nothing is asked yet.
  App();

  // Once the main loop runs: asks once, and on the answer ends the main loop with status 0.
  void applicationDidFinishLaunching();

 private:
  Place mPlace;
};

}  // namespace marquo

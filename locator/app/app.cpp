#include "locator/app/app.h"

#include <QCoreApplication>

#include <memory>
#include <optional>

#include "platform/location/geoclue_source.h"

namespace marquo {

App::App() : mPlace(std::make_unique<location::GeoClueSource>(DESKTOP_ID)) {}

void App::applicationDidFinishLaunching() {
  // The answer's value is the installer's business; this program only has to end.
  mPlace.ask([](std::optional<double>) { QCoreApplication::exit(0); });
}

}  // namespace marquo

/*
 * Shows the settings window, starts the preview once the window is exposed, runs the event loop
 * and then takes the preview down.
 */
#include "host/preview_session.h"

#include <cstdio>

#include "host/event_loop.h"
#include "host/screen_window.h"
#include "host/settings_window.h"

namespace marquo::host {

int runPreview(const SaverPlugin& plugin, std::optional<double> seconds) {
  SettingsWindow settings(plugin);
  settings.show();
  if (!waitExposed(settings)) {
    std::fprintf(stderr, "marquo-host: the settings window was not shown\n");
    return 1;
  }
  if (!settings.startPreview()) return 1;
  runUntilEnd(seconds);
  // Leaves the window's destructor no preview to end.
  settings.endPreview();
  return 0;
}

}  // namespace marquo::host

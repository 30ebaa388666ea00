// marquo-host: stands in for the system's screen-saver host. It loads the plug-in bundle and
// drives its views in the system's order, in one of its modes (host/host_options.h).
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/bundle_choice.h"
#include "host/end_signals.h"
#include "host/engine_session.h"
#include "host/host_options.h"
#include "host/preview_session.h"
#include "host/reload.h"
#include "host/saver_plugin.h"
#include "host/script.h"
#include "host/window_session.h"

namespace {

int runScriptFile(const marquo::host::SaverPlugin& plugin, const std::filesystem::path& file) {
  std::ifstream input(file);
  if (!input) {
    std::fprintf(stderr, "marquo-host: cannot read the script %s\n", file.c_str());
    return 2;
  }
  std::stringstream text;
  text << input.rdbuf();
  std::string error;
  const auto steps = marquo::host::parseScript(text.str(), error);
  if (!steps) {
    std::fprintf(stderr, "marquo-host: %s: %s\n", file.c_str(), error.c_str());
    return 2;
  }
  return marquo::host::runScript(plugin, *steps);
}

}  // namespace

int runMode(const marquo::host::SaverPlugin& plugin, const marquo::host::HostOptions& options) {
  using marquo::host::Mode;
  // The modes in which the host stands for the system's screen-saver engine: the plug-in's
  // sound plays only in those.
  if (options.mode == Mode::Engine || options.mode == Mode::Hack || options.mode == Mode::Script)
    setenv("MARQUO_HOST_MODE", "engine", 1);
  switch (options.mode) {
    case Mode::Engine:
      return marquo::host::runEngine(plugin, options.seconds);
    case Mode::Preview:
      return marquo::host::runPreview(plugin, options.seconds);
    case Mode::Window:
      return marquo::host::runWindow(plugin, options.seconds);
    case Mode::Hack:
      return marquo::host::runHack(plugin, options.window, options.seconds);
    case Mode::Script:
      return runScriptFile(plugin, options.script);
    case Mode::Reload:
    case Mode::Help:
      break;
  }
  return 2;
}

int main(int argc, char** argv) {
  using namespace marquo::host;
  std::string error;
  const auto options = parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "marquo-host: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (options->mode == Mode::Help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options->mode == Mode::Reload) {
    std::printf("marquo-host: asked %d running host(s) to reload\n", reloadRunningHosts());
    return 0;
  }
  holdReloads();
  int status = 0;
  {
    // The plug-in draws into X11 windows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    const auto plugin = SaverPlugin::load(chooseBundle(options->bundle), error);
    if (!plugin) {
      std::fprintf(stderr, "marquo-host: %s\n", error.c_str());
      return 1;
    }
    status = runMode(*plugin, *options);
  }
  // Asked to reload: the views have ended; the host starts again and loads everything afresh.
  if (status == 0 && EndSignals::reloadAsked()) restart(argv);
  return status;
}

// The launch flow and the position answer.
#include "installer/app/app.h"

#include <QLayout>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "installer/install/install.h"
#include "platform/loop/loop.h"

namespace marquo::installer {

App::App(std::unique_ptr<location::LocationSource> source, std::optional<std::filesystem::path> saver)
    : mPlace(std::move(source)),
      mBar(std::make_unique<QProgressBar>()),
      mWallNote(std::make_unique<QLabel>()),
      mSaver(std::move(saver)) {}

App::~App() {
  if (mWorker.joinable()) mWorker.join();
}

void App::applicationDidFinishLaunching() {
  const Install::CopyResult copy = mSaver ? Install::copySaver(*mSaver) : Install::copySaver();
  if (copy.installed()) mSelection = Install::select() ? Selection::Selected : Selection::NotSelected;
  buildWindow(copy.error);
  // The detail text then says what to pick in the settings.
  if (copy.installed() && mSelection == Selection::NotSelected) Install::openSettings();
  mWall->setEnabled(false);
  mPlace.ask([this](std::optional<double> latitude) { located(latitude); });
}

void App::located(std::optional<double> latitude) {
  mLatitude = latitude;
  mWall->setEnabled(true);
  mAfterWallpaper = [this] {
    if (mSelection != Selection::Selected) return;
    loop::current().after(PREVIEW_DELAY, mAlive, [] { Install::preview(); });
  };
  const char* automatic = std::getenv("MARQUO_WALLPAPER");
  if (automatic != nullptr && std::string_view(automatic) == "1") {
    // The preview step then runs at the end of the wallpaper step.
    mWall->setChecked(true);
    setWallpaper();
    return;
  }
  runAfterWallpaper();
}

void App::runAfterWallpaper() {
  std::function<void()> step = std::exchange(mAfterWallpaper, nullptr);
  if (step) step();
}

void App::preview() {
  Install::preview();
}

void App::fit() {
  if (!mWindow) return;
  mWindow->layout()->activate();
  const QSize wanted = mWindow->sizeHint().expandedTo(mWindow->minimumSizeHint());
  const int width = std::max(wanted.width(), mWindow->minimumWidth());
  // Wrapping notes need more height at a narrower width than their size hint says.
  const int height = mWindow->hasHeightForWidth() ? mWindow->heightForWidth(width) : wanted.height();
  mWindow->resize(width, std::max(height, wanted.height()));
}

}  // namespace marquo::installer

#pragma once
// The installer application: at launch it puts the screen saver it carries in place, makes it
// the active screen saver, shows the outcome in one small window, and asks once for the user's
// position. Once the position answer has come it offers the matching desktop picture, and when
// the selection worked it starts a preview of the screen saver 1.5 s later, or 1.5 s after the
// wallpaper step when "MARQUO_WALLPAPER" is "1" (the picture is then set without the user).
// Closing the window quits the program.
//
// Main thread only, on the loop `loop::current()` gives (the preview timer and the hand-back
// of the wallpaper's progress and completion run there); a QApplication must exist. The
// wallpaper is rendered on one background thread per step, which touches no widget.
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "installer/wallpaper/displays.h"
#include "locator/place/place.h"
#include "platform/location/location_source.h"

namespace marquo::installer {

class App {
 public:
  // The name the location service and the user's location agent know the installer by.
  static constexpr const char* DESKTOP_ID = "studio.pellwick.marquo.installer";
  // Seconds from the position answer (or the end of the automatic wallpaper step) to the preview.
  static constexpr double PREVIEW_DELAY = 1.5;

  // `source` answers the position question; `saver` is the screen-saver bundle the installer
  // carries (`Install::carried()`), none when it carries none (the copy then fails).
  App(std::unique_ptr<location::LocationSource> source, std::optional<std::filesystem::path> saver);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The launch: copy, select, show the window, open the settings after a failed selection,
  // and ask for the position. Call once, after the main loop has started.
  void applicationDidFinishLaunching();
  // The Preview button: starts the screen saver now.
  void preview();
  // The checkbox's action: renders and sets the desktop picture when the box is ticked.
  void setWallpaper();
  // Gives the window the height (and width) its content needs.
  void fit();

  // The size texts the wallpaper step renders: `Wallpaper::pixels` of every screen, each once,
  // in ascending text order ("1280x800" < "1920x1080" < "640x400").
  static std::vector<std::string> wallpaperSizes(const std::vector<Screen>& screens);

  // For the tests and the screenshot: the window (none before the launch) and its parts.
  QWidget* window() const { return mWindow.get(); }
  QCheckBox* wall() const { return mWall; }
  const QProgressBar& bar() const { return *mBar; }
  const QLabel& wallNote() const { return *mWallNote; }
  std::optional<double> latitude() const { return mLatitude; }

 private:
  enum class Selection { NotSelected, Selected };
  using Files = std::optional<std::map<std::string, std::filesystem::path>>;

  // Builds the window's views for the outcome of the copy (`copyError`) and the selection.
  void buildWindow(const std::optional<std::string>& copyError);
  // The position answer, with the latitude to a tenth or none.
  void located(std::optional<double> latitude);
  // The end of a wallpaper step, on the main thread, with what the rendering wrote.
  void wallpaperDone(const Files& files, double start);
  // Runs and clears the one-shot step.
  void runAfterWallpaper();

  std::unique_ptr<QWidget> mWindow;
  Place mPlace;
  std::optional<double> mLatitude;
  std::function<void()> mAfterWallpaper;
  QCheckBox* mWall = nullptr;  // owned by the window
  // Made with the App; placed in the window at launch, and destroyed before it.
  std::unique_ptr<QProgressBar> mBar;
  std::unique_ptr<QLabel> mWallNote;

  std::optional<std::filesystem::path> mSaver;
  Selection mSelection = Selection::NotSelected;
  std::thread mWorker;                                     // the wallpaper step's rendering
  std::shared_ptr<int> mAlive = std::make_shared<int>(0);  // hand-backs skip a gone App
};

}  // namespace marquo::installer

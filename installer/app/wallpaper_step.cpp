// The wallpaper step: the pictures are rendered on a background thread and placed on the main
// thread once they are written.
#include <QString>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "installer/app/app.h"
#include "installer/app/wrapping_label.h"
#include "installer/wallpaper/displays.h"
#include "installer/wallpaper/placement.h"
#include "installer/wallpaper/wallpaper.h"
#include "installer/words/words.h"
#include "platform/log/log.h"
#include "platform/loop/loop.h"

namespace marquo::installer {
namespace {

constexpr std::string_view PREFIX = "Marquo wallpaper: ";
// The progress bar counts in thousandths.
constexpr int BAR_STEPS = 1000;

void logLine(std::string_view text) {
  log::systemLog(std::string(PREFIX) + std::string(text));
}

// The separator goes in only once there is text before it: "1280x800" and "1920x1080" give
// "1280x800, 1920x1080", and an empty list gives an empty text.
std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

}  // namespace

// The set both drops repeats and sorts as text: two screens of 1920x1080 and one of 1280x800 give
// two sizes, "1280x800" first.
std::vector<std::string> App::wallpaperSizes(const std::vector<Screen>& screens) {
  std::set<std::string> sizes;
  for (const Screen& screen : screens) sizes.insert(Wallpaper::pixels(screen));
  return {sizes.begin(), sizes.end()};
}

void App::setWallpaper() {
  // `mWorker` stays joinable until the hand-back joins it, so it doubles as the sign of a step in
  // progress. Assigning a new thread to a joinable one would end the process.
  if (!mWall->isChecked() || mWorker.joinable()) return;
  const Words& t = Words::now();
  const std::vector<std::string> sizes = wallpaperSizes(displays().screens());
  loop::Loop& main = loop::current();
  const double start = main.now();
  const std::optional<double> latitude = mLatitude;
  mWall->setEnabled(false);
  mBar->setRange(0, BAR_STEPS);
  mBar->setValue(0);
  mBar->show();
  WrappingLabel::setText(*mWallNote, t.drawing);
  mWallNote->show();
  fit();
  logLine("drawing " + joined(sizes));
  // Without a saver there is nothing to render from, but the step still ends through
  // `wallpaperDone`, so the box is released and the pending one-shot step runs.
  if (!mSaver) {
    wallpaperDone(std::nullopt, start);
    return;
  }
  // The thread gets its inputs as values and hands everything back through the loop.
  mWorker =
      std::thread([sizes, saver = *mSaver, latitude, start, &main, alive = std::weak_ptr<int>(mAlive), this] {
        // Runs on the worker, so progress is posted to the main loop rather than put on the bar
        // directly. A share of 0.4567 becomes 457 of the 1000 steps, rounded by the added half.
        Files files = Wallpaper::files(sizes, saver, latitude, [&main, alive, this](double share) {
          main.post([alive, share, this] {
            if (alive.lock()) mBar->setValue(static_cast<int>(share * BAR_STEPS + 0.5));
          });
        });
        // The destructor joins the worker, yet tasks it posted may still be queued afterwards;
        // `alive` is therefore checked before anything is reached through `this`.
        main.post([alive, files = std::move(files), start, this] {
          if (!alive.lock()) return;
          // Posting this task is the worker's last act, so the join is short. It must come before
          // `wallpaperDone` enables the box again, or a retry would be turned away as still in
          // progress.
          if (mWorker.joinable()) mWorker.join();
          wallpaperDone(files, start);
        });
      });
}

// `lines` stays empty both when the rendering gave no files and when placing them failed, so the
// two share one failure path. After a success the box stays ticked and disabled.
void App::wallpaperDone(const Files& files, double start) {
  const Words& t = Words::now();
  std::optional<std::vector<std::string>> lines;
  if (files) lines = Wallpaper::set(*files);
  if (lines) {
    for (const std::string& line : *lines) logLine("set " + line);
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", loop::current().now() - start);
  logLine(std::string(lines ? "done" : "FAILED") + " in " + seconds + " s");
  mBar->hide();
  WrappingLabel::setText(*mWallNote, lines ? t.wallDone : t.wallFailed);
  if (!lines) {
    // The user may try again.
    mWall->setChecked(false);
    mWall->setEnabled(true);
  }
  fit();
  // The step is cleared as it runs, so a retry after a failure does not start a second preview.
  runAfterWallpaper();
}

}  // namespace marquo::installer

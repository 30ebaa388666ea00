// The window's control sync, status refresh, link actions and ending.
#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "platform/process/process.h"
#include "saver/options/qt_text.h"
#include "saver/options/sheet_window.h"

namespace marquo {

// Writes the look into the controls; the message field and the location row are left alone. Any
// `show` other than "text" counts as the clock. `edit()` ends with this call, so nothing set here
// may fire a control's own action.
void SheetWindow::sync() {
  const SaverLook& look = mParts.link.look();
  const bool showsText = look.show == "text";
  const std::array<QObject*, 10> controls{mClock,  mText, mLine,        mEffect,       mMusic,
                                          mMotion, mDate, mRealWeather, mWeatherSound, mVolume};
  // Held until the method returns: a setter's signal could otherwise run an action that calls
  // `edit()`, and so this method again.
  std::vector<std::unique_ptr<QSignalBlocker>> blockers;
  for (QObject* control : controls) blockers.push_back(std::make_unique<QSignalBlocker>(control));
  (showsText ? mText : mClock)->setChecked(true);
  if (mGrid != nullptr) {
    for (QWidget* cell : {rowLabel(Under), rowControl(Under)}) cell->setVisible(!showsText);
    for (QWidget* cell : {rowLabel(Message), rowControl(Message)}) cell->setVisible(showsText);
  }
  // The items must be right before an index is set: a rebuild drops the selection, and index 2
  // exists only while the text is shown.
  syncMotion(showsText);
  mLine->setCurrentIndex(look.line == "dday" ? 1 : 0);
  mDate->setVisible(look.line == "dday");
  const auto& ids = Words::effectIds();
  const auto effect = std::find(ids.begin(), ids.end(), look.effect.value());
  // An effect missing from the list shows as the first entry; the look keeps its own value.
  mEffect->setCurrentIndex(effect == ids.end() ? 0 : static_cast<int>(effect - ids.begin()));
  mMusic->setChecked(look.music);
  int motion = 0;
  if (look.motion == LookMotion::Swing) motion = 1;
  // Flow with the clock stays at index 0, as that menu has only two items.
  if (look.motion == LookMotion::Flow && showsText) motion = 2;
  mMotion->setCurrentIndex(motion);
  mRealWeather->setChecked(look.realWeather);
  mWeatherSound->setChecked(look.weatherSound);
  // Clamped first, then rounded to a whole step: 0.374 gives 37, and 1.7 gives 100.
  mVolume->setValue(static_cast<int>(std::lround(std::clamp(look.volume, 0.0, 1.0) * VOLUME_STEPS)));
  mVolume->setEnabled(look.music || look.weatherSound);
  syncSwatches();
}

void SheetWindow::syncMotion(bool showsText) {
  const std::array<std::string, 2> names = Words::motions();
  QStringList wanted{QtText::of(names[0]), QtText::of(names[1])};
  if (showsText) wanted.append(QtText::of(Words::say().flow));
  QStringList titles;
  for (int index = 0; index < mMotion->count(); ++index) titles.append(mMotion->itemText(index));
  // An unchanged menu keeps its items and its selection.
  if (titles == wanted) return;
  mMotion->clear();
  mMotion->addItems(wanted);
}

void SheetWindow::syncSwatches() {
  const QString chosen = QtText::of(mParts.link.look().color);
  const QColor accent = palette().color(QPalette::Highlight);
  const QColor separator = palette().color(QPalette::Mid);
  for (QPushButton* swatch : mSwatches) {
    // `makeSwatches()` stored the colour's identifier as the object name.
    const bool selected = swatch->objectName() == chosen;
    const int width = selected ? 3 : 1;
    const QSignalBlocker blocker(swatch);
    swatch->setChecked(selected);
    swatch->setProperty("borderWidth", width);
    swatch->setProperty("borderColor", selected ? accent : separator);
    swatch->setStyleSheet(
        QString("QPushButton { background-color: %1; border-radius: 11px; border: %2px solid %3; }")
            .arg(Sheet::color(swatch->objectName().toStdString()).name(), QString::number(width),
                 (selected ? accent : separator).name()));
  }
}

// An unreachable service takes over the hint even when paired, while the code label still shows
// the pairing. Texts and rows may change size here, so callers run `fit()` afterwards.
void SheetWindow::status() {
  const LinkSaved& saved = mParts.link.saved();
  if (saved.linked) {
    mCode->setText(QtText::of(mWords.linked));
    mCode->setFont(QtText::systemFont(17, QFont::DemiBold));
  } else {
    mCode->setText(saved.code ? QtText::of(Words::code(*saved.code)) : QString("…"));
    // Digits of equal width: the system font's tabular figures are its default.
    mCode->setFont(QtText::systemFont(30, QFont::DemiBold));
  }
  if (!mParts.link.reachable()) {
    mHint->setText(QtText::of(mWords.net));
  } else if (saved.linked) {
    mHint->setText(QtText::of(Words::web()));
  } else {
    mHint->setText(QtText::of(mWords.enter + " · " + Words::web()));
  }
  mUnlink->setVisible(saved.linked);
  const std::optional<SheetUpdate> update = mParts.link.update();
  mUpdateRow->setVisible(update.has_value());
  mUpdate->setText(update ? QtText::of(mWords.update + " · " + update->version) : QString());
}

// Needs the grid and the window's own layout to exist. Cached sizes are dropped from the inside
// out, grid first, because the stack's height is computed from the grid's.
void SheetWindow::fit() {
  // Rows just shown or hidden have only asked for a new layout: lay the grid out now, so that
  // the stack measures what it holds.
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  mGrid->invalidate();
  mGrid->activate();
  mGrid->parentWidget()->updateGeometry();
  QLayout* stack = layout();
  stack->invalidate();
  stack->activate();
  // The hint wraps, so the height has to be asked for at the final width.
  const int height =
      stack->hasHeightForWidth() ? stack->totalHeightForWidth(WIDTH) : stack->totalSizeHint().height();
  setFixedSize(WIDTH, height);
}

void SheetWindow::download() {
  const std::optional<SheetUpdate> update = mParts.link.update();
  // The link is asked again at the click and may no longer hold an update.
  if (!update) return;
  // Only an https address is opened; anything else the check gave sends the user to the page.
  if (process::isOpenableAddress(update->address)) {
    process::openAddress(update->address);
  } else {
    mParts.log.error("options: not an https download address, opening the download page");
    process::openAddress(mParts.link.downloadPage());
  }
}

void SheetWindow::unlink() {
  mUnlink->setEnabled(false);
  // The request can outlive the window; the callback touches `this` only while `mAlive` still
  // exists. The button stays disabled meanwhile, so a second request cannot start from it.
  std::weak_ptr<int> alive = mAlive;
  mParts.link.unlink([this, alive] {
    if (alive.lock()) mUnlink->setEnabled(true);
  });
}

// A dialog whose parent is hidden or minimized could stay out of sight, so it is detached and
// shown alone.
void SheetWindow::checkParent() {
  QWidget* parent = parentWidget();
  if (parent == nullptr) return;
  QWidget* parentWindow = parent->window();
  if (parentWindow->isVisible() && !parentWindow->isMinimized()) return;
  mParts.log.info("options: parent off screen, shown as a window");
  setParent(nullptr, windowFlags() | Qt::Window | Qt::WindowStaysOnTopHint);
  if (QScreen* screen = QApplication::primaryScreen()) {
    // Centre minus half the size gives the top left corner: a 460 by 600 window on a free area of
    // 1920 by 1040 at the origin goes to 959 - 229 = 730 and 519 - 299 = 220.
    move(screen->availableGeometry().center() - rect().center());
  }
  // Changing the parent hides a widget, so it has to be shown again.
  QDialog::show();
  raise();
  activateWindow();
}

// Closing can reach this twice, through `done()` and `closeEvent()`; the flag lets only the first
// call act. Deletion is deferred because the caller is still running inside this window's own
// method.
void SheetWindow::finish() {
  if (mFinished) return;
  mFinished = true;
  mObservation.remove();
  mParentCheck.cancel();
  deleteLater();
}

void SheetWindow::done(int result) {
  QDialog::done(result);
  finish();
}

// For a visible dialog the base handler rejects it, which already runs `done()`; the call below
// covers a close that does not pass there. A refused close leaves the window alive.
void SheetWindow::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  if (event->isAccepted()) finish();
}

}  // namespace marquo

/*
 * Shows which place the weather is for and lets the user change it. `show` reads the state afresh
 * from the store and from `Where`, so a change is stored first and then drawn through it. A menu
 * choice and the automatic button both go through `picked`. A refresh starts the helper
 * application, and `tick` polls until it has ended, then calls `picked` with none. Typing holds
 * the window's default button, and the event filter decides whether Return searches, ends the
 * editing or passes on.
 */
#include "saver/options/location_row.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <system_error>

#include "locator/location_app_bundle.h"
#include "saver/forecast/forecast.h"
#include "saver/link/link.h"
#include "saver/options/action.h"
#include "saver/options/qt_text.h"
#include "saver/options/secondary_label.h"

namespace marquo {
namespace {

QPushButton* smallButton(const std::string& title, const char* identifier) {
  auto* button = new QPushButton(QtText::of(title));
  button->setObjectName(identifier);
  // An auto-default button in a dialog becomes the default when it gets the focus, and would then
  // take Return.
  button->setAutoDefault(false);
  QFont font = button->font();
  font.setPointSizeF(font.pointSizeF() * 11.0 / 13.0);
  button->setFont(font);
  return button;
}

}  // namespace

LocationRow::Parts LocationRow::Parts::standard() {
  Parts parts;
  parts.store = &Link::defaults();
  parts.loop = &loop::current();
  parts.changed = [] { Forecast::shared().changed(); };
  parts.ipCity = [](CityAnswer done) { Forecast::shared().ipCity(std::move(done)); };
  // The bundle's resources are "Marquo.saver/Contents/Resources".
  parts.pluginBundle = Link::bundle().root().parent_path().parent_path();
  return parts;
}

LocationRow::LocationRow(Parts parts) : mParts(std::move(parts)), mWords(Words::place()) {}

LocationRow::~LocationRow() {
  // The callback captures nothing of the row, so it may run after the row is gone.
  if (mRunning && !mRunning->hasEnded())
    process::Process::whenEnded(mRunning, *mParts.loop, [](process::ExitStatus) {});
}

LocationRow* LocationRow::make(Parts parts) {
  auto* row = new LocationRow(std::move(parts));
  // `show` writes to the widgets, whose pointers are null until `build` has run.
  row->build();
  row->show();
  return row;
}

void LocationRow::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  mAuto = smallButton(mWords.automatic, "auto");
  mRefresh = smallButton(mWords.refresh, "refresh");
  mField = new QLineEdit;
  mField->setPlaceholderText(QtText::of(mWords.search));
  mField->setToolTip("GeoNames · CC BY 4.0");
  mField->setObjectName("city");
  mField->setFixedWidth(140);
  mField->installEventFilter(this);
  mValue = new QLabel;
  mValue->setObjectName("place");
  // The ignored width keeps a long city name from widening the window; the tooltip set in
  // `setValue` carries the whole text.
  mValue->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  mHint = new QLabel;
  mHint->setObjectName("hint");
  mHint->setWordWrap(true);
  mHint->setMaximumWidth(280);
  SecondaryLabel::style(mHint, SecondaryLabel::Size::Small);
  auto* top = new QHBoxLayout;
  top->addWidget(mValue, 1, Qt::AlignBaseline);
  top->addWidget(mAuto, 0, Qt::AlignBaseline);
  auto* middle = new QHBoxLayout;
  middle->addWidget(mField, 0, Qt::AlignBaseline);
  middle->addWidget(mRefresh, 0, Qt::AlignBaseline);
  middle->addStretch();
  column->addLayout(top);
  column->addLayout(middle);
  column->addWidget(mHint);
  Action::on(mAuto, [this] { picked(std::nullopt); });
  Action::on(mRefresh, [this] { locate(); });
  // `textEdited` comes only from the user's typing, so the `clear` in `picked` takes no button.
  // Later keystrokes find the button already held and change nothing.
  connect(mField, &QLineEdit::textEdited, this, [this] { mHeld.take(window()); });
  connect(mField, &QLineEdit::editingFinished, this, [this] { mHeld.give(); });
}

void LocationRow::show() {
  const std::optional<Where::Pick> pick = Where::pick(*mParts.store);
  const std::optional<Where::Fix> found = Where::found();
  mAuto->setVisible(pick.has_value());
  std::string hint;
  // A pick hides both hints, since the automatic location is not in use then. A refusal comes
  // before a missing fix.
  if (!pick && Where::denied()) {
    hint = mWords.denied;
  } else if (!pick && mNoFix) {
    hint = mWords.noFix;
  }
  mHint->setText(QtText::of(hint));
  mHint->setVisible(!hint.empty());
  if (pick) {
    setValue(QtText::of(pick->name + " · " + mWords.yours));
  } else if (!found) {
    setValue(QtText::of(mWords.ip));
    // The answer may come after the row was deleted; the QPointer is null then, where a captured
    // `this` would dangle.
    QPointer<LocationRow> row(this);
    mParts.ipCity([row](std::optional<std::string> label) {
      // A pick or a fix that appeared meanwhile wins over the internet address.
      if (!row || Where::query(*row->mParts.store) || !label) return;
      row->setValue(QtText::of(Where::localized(*label) + " · " + row->mWords.ip));
    });
  } else if (const std::optional<Where::City> city = Where::nearest(found->lat, found->lon)) {
    setValue(QtText::of(city->name() + " · " + mWords.services));
  } else {
    setValue(QtText::of(mWords.services));
  }
  // A row not yet placed in a window is its own window, as during `make`, and there is nothing to
  // fit.
  if (QWidget* top = window(); top != this && top->layout() != nullptr) fitWindow(top);
}

void LocationRow::fitWindow(QWidget* top) {
  QLayout* content = top->layout();
  // Showing or hiding the hint changes the size needed, so the cached layout sizes are dropped and
  // worked out again before they are read.
  content->invalidate();
  content->activate();
  const int width = top->width();
  const int height =
      content->hasHeightForWidth() ? content->totalHeightForWidth(width) : content->totalSizeHint().height();
  // A window of fixed size (the options window) keeps it fixed at the new height.
  if (top->minimumSize() == top->maximumSize()) {
    top->setFixedSize(width, height);
  } else {
    top->resize(width, height);
  }
}

void LocationRow::setValue(const QString& shown) {
  mValue->setText(shown);
  mValue->setToolTip(shown);
}

void LocationRow::picked(const std::optional<Where::Pick>& pick) {
  // A failed write is only logged: the row then shows what the store really holds, not the choice
  // that was lost.
  if (!Where::setPick(*mParts.store, pick)) mParts.log.error("location: the pick was not stored");
  mNoFix = false;
  mField->clear();
  show();
  mParts.changed();
}

bool LocationRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mField && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // A search consumes Return, so the field never sees the key and the default button stays held.
    // With an empty field `search` returns false: a held button is given back and the key
    // consumed, and the next Return passes on to the field and the window.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && search()) return true;
    // While the window's default button is held, Return only ends the editing.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mHeld.held() != nullptr) {
      mHeld.give();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool LocationRow::search() {
  const std::string typed = mField->text().toStdString();
  if (typed.empty()) return false;
  // Only the newest menu is kept; deleting the null pointer before the first search does nothing.
  // The items hold their pick by value, so they don't depend on the search results.
  delete mMenu;
  mMenu = new QMenu(this);
  mMenu->setObjectName("cities");
  for (const Where::City& city : Where::search(typed, 8)) {
    QAction* item = mMenu->addAction(QtText::of(city.full()));
    const Where::Pick pick{city.name(), Where::tenth(city.lat), Where::tenth(city.lon)};
    connect(item, &QAction::triggered, this, [this, pick] { picked(pick); });
  }
  // A disabled entry tells the user that nothing matched and cannot be picked.
  if (mMenu->actions().isEmpty()) mMenu->addAction(QtText::of(mWords.none))->setEnabled(false);
  mMenu->popup(mField->mapToGlobal(QPoint(0, mField->height() + 4)));
  return true;
}

void LocationRow::locate() {
  // The button stays disabled until the run has ended, so a click cannot replace `mRunning` and
  // `mStamp` while they are in use.
  mRefresh->setEnabled(false);
  mRunning = process::processes().start(
      process::Command{LocationApp::executable(mParts.pluginBundle).string(), {}, process::Output::Inherit});
  if (!mRunning) {
    mParts.log.error("locate: not opened");
    mRefresh->setEnabled(true);
    mNoFix = true;
    show();
    return;
  }
  mStamp = stamp();
  mWaiting = mParts.loop->repeating(POLL_SECONDS, [this] { tick(); });
}

void LocationRow::tick() {
  if (!mRunning || !mRunning->hasEnded()) return;
  mWaiting.cancel();
  mRunning.reset();
  mRefresh->setEnabled(true);
  // This must come before the no-fix test, because `picked` resets `mNoFix`; the second `show`
  // then draws the hint.
  picked(std::nullopt);
  // The application rewrites the file whenever it learned something: a fix or a refusal.
  const std::optional<std::filesystem::file_time_type> now = stamp();
  // An unchanged time without a refusal means no fix. Two unreadable files also compare equal,
  // none with none, and count as no fix; a file that appeared during the run differs from none and
  // does not.
  mNoFix = now == mStamp && !Where::denied();
  show();
}

std::optional<std::filesystem::file_time_type> LocationRow::stamp() {
  const std::optional<std::filesystem::path> path = Where::file();
  if (!path) return std::nullopt;
  // With the error code a missing file gives none instead of throwing.
  std::error_code error;
  const std::filesystem::file_time_type time = std::filesystem::last_write_time(*path, error);
  if (error) return std::nullopt;
  return time;
}

}  // namespace marquo

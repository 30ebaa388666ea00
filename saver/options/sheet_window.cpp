/*
 * Builds the options window and turns what the user does in it into changes of the link's look.
 * Construction runs in a fixed order: controls, then the grid that holds them, then the
 * surrounding content, then the actions and the first sync. A control's action goes through
 * `edit()`, which stores a changed copy of the look and syncs the controls from the link again.
 * Notifications from the link come back the other way and refresh the status texts and the
 * window's height. The link's look is the single source, so the controls keep no separate model.
 */
#include "saver/options/sheet_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

#include "platform/process/process.h"
#include "saver/link/link.h"
#include "saver/options/action.h"
#include "saver/options/qt_text.h"
#include "saver/options/secondary_label.h"

namespace marquo {
namespace {

// The stored form of a countdown day.
constexpr const char* DAY_FORMAT = "yyyy-MM-dd";

// Push buttons in a dialog are auto-default unless told otherwise, and Return could then press
// whichever has the focus. The button has no parent until a layout takes it in.
QPushButton* pushButton(const std::string& caption, const char* identifier) {
  auto* button = new QPushButton(QtText::of(caption));
  button->setObjectName(identifier);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

SheetWindow::SheetWindow(const Sheet::Parts& parts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mParts(parts),
      mWords(Words::now()) {
  setObjectName("options");
  setFixedSize(440, 400);
  makeControls();
  QWidget* grid = makeGrid();
  makeContent(grid);
  // These two are wired apart from the other look actions because switching between them swaps
  // grid rows and needs a new height.
  Action::on(mClock, [this] { showChosen(); });
  Action::on(mText, [this] { showChosen(); });
  mObservation = mParts.centre.observe(Link::changed(), [this] {
    status();
    fit();
  });
  attachLinkActions();
  // `sync()` hides rows and `status()` sets wrapping text, so both come before `fit()` measures
  // the result.
  sync();
  status();
  fit();
  // Started after the observation is in place, so that the results find a listener.
  mParts.link.refresh();
  mParts.link.checkVersion();
  mParentCheck = mParts.loop.once(PARENT_CHECK_SECONDS, [this] { checkParent(); });
}

// Also covers a window destroyed along with its parent, which never passes through `finish()`.
SheetWindow::~SheetWindow() {
  mObservation.remove();
}

// Most widgets start without a parent and are adopted when `makeGrid()` puts them into layouts. No
// look action is attached yet, so the initial values set here store nothing.
void SheetWindow::makeControls() {
  mSegments = new QWidget;
  mSegments->setObjectName("show");
  auto* segmentLine = new QHBoxLayout(mSegments);
  segmentLine->setContentsMargins(0, 0, 0, 0);
  segmentLine->setSpacing(0);
  mShow = new QButtonGroup(mSegments);
  mShow->setExclusive(true);
  mClock = new QToolButton;
  mText = new QToolButton;
  for (auto [button, caption, identifier] :
       {std::tuple{mClock, Words::say().clock, "clock"}, std::tuple{mText, Words::say().text, "text"}}) {
    button->setText(QtText::of(caption));
    button->setObjectName(identifier);
    button->setCheckable(true);
    mShow->addButton(button);
    segmentLine->addWidget(button);
  }
  // Typing stores the look directly instead of through `edit()`: `sync()` does not touch this
  // field, so there is nothing to bring back in line. The current look is copied on each change to
  // keep the other fields.
  mWordsRow = WordsRow::make(mParts.link.look().text, [this](const std::string& typed) {
    SaverLook look = mParts.link.look();
    look.text = typed;
    mParts.link.setLook(look);
  });
  mLine = new QComboBox;
  mLine->setObjectName("line");
  // The order is fixed: `sync()` and the action of this menu both take index 1 as "dday".
  mLine->addItems({QtText::of(mWords.date), QtText::of(mWords.dday)});
  mDate = new QDateEdit;
  mDate->setObjectName("dday");
  mDate->setDisplayFormat(DAY_FORMAT);
  mDate->setCalendar(QCalendar(QCalendar::System::Gregorian));
  const QDate stored = QDate::fromString(QtText::of(mParts.link.look().dday), DAY_FORMAT);
  // A missing or malformed day shows as 100 days from today, so 1 January of a common year gives
  // 11 April. It is only shown until the line or the date is edited.
  mDate->setDate(stored.isValid() ? stored : QDate::currentDate().addDays(100));
  mEffect = new QComboBox;
  mEffect->setObjectName("effect");
  // One entry for each id, in id order, because the index is what maps back to the id. With five
  // ids and four names, the fifth entry shows its id text.
  for (std::size_t index = 0; index < Words::effectIds().size(); ++index) {
    mEffect->addItem(QtText::of(index < mWords.effects.size()
                                    ? mWords.effects[index]
                                    : std::string(WireEnum(Words::effectIds()[index]).text())));
  }
  mRealWeather = new QCheckBox;
  mRealWeather->setObjectName("realWeather");
  mMusic = new QCheckBox;
  mMusic->setObjectName("music");
  mWeatherSound = new QCheckBox;
  mWeatherSound->setObjectName("weatherSound");
  mMotion = new QComboBox;
  mMotion->setObjectName("motion");
  mVolume = new QSlider(Qt::Horizontal);
  mVolume->setObjectName("volume");
  mVolume->setRange(0, VOLUME_STEPS);
  mVolume->setValue(VOLUME_STEPS / 2);
  // Without tracking, a drag reports its value on release, so it stores and publishes the look
  // once instead of at every step.
  mVolume->setTracking(false);
  mVolume->setFixedWidth(180);
  mLocation = LocationRow::make(mParts.place);
}

void SheetWindow::makeSwatches(QWidget* holder) {
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  const std::vector<std::string>& colors = Words::swatches();
  // Nine swatches to a line: 20 colours give lines of 9, 9 and 2.
  for (std::size_t first = 0; first < colors.size(); first += 9) {
    auto* line = new QHBoxLayout;
    for (std::size_t index = first; index < std::min(first + 9, colors.size()); ++index) {
      auto* swatch = new QPushButton;
      // The name carries the colour's identifier to `syncSwatches()` and to the click action.
      swatch->setObjectName(QtText::of(colors[index]));
      swatch->setFixedSize(22, 22);
      swatch->setFlat(true);
      swatch->setCheckable(true);
      swatch->setAutoDefault(false);
      line->addWidget(swatch);
      mSwatches.push_back(swatch);
    }
    line->addStretch();
    column->addLayout(line);
  }
}

// Call after `makeSwatches()`: the loop at the end covers only the swatches that exist by then.
void SheetWindow::attachLookActions() {
  const auto day = [this] { return mDate->date().toString(DAY_FORMAT).toStdString(); };
  Action::on(mLine, [this, day] {
    edit([&](SaverLook& look) {
      look.line = mLine->currentIndex() == 1 ? "dday" : "date";
      // The shown day is stored along with the line, so a day that was only a default becomes part
      // of the look.
      look.dday = day();
    });
  });
  Action::on(mDate, [this, day] { edit([&](SaverLook& look) { look.dday = day(); }); });
  Action::on(mEffect, [this] {
    const int index = mEffect->currentIndex();
    // A menu without a selection reports -1.
    if (index < 0 || static_cast<std::size_t>(index) >= Words::effectIds().size()) return;
    edit([&](SaverLook& look) { look.effect = Words::effectIds()[static_cast<std::size_t>(index)]; });
  });
  Action::on(mMotion, [this] {
    // Same order as the indexes `sync()` sets: 0, 1 and 2.
    static const std::array<LookMotion, 3> motions{LookMotion::Still, LookMotion::Swing, LookMotion::Flow};
    const int index = mMotion->currentIndex();
    if (index < 0 || index >= static_cast<int>(motions.size())) return;
    edit([&](SaverLook& look) { look.motion = motions[static_cast<std::size_t>(index)]; });
  });
  Action::on(mRealWeather,
             [this] { edit([&](SaverLook& look) { look.realWeather = mRealWeather->isChecked(); }); });
  Action::on(mMusic, [this] { edit([&](SaverLook& look) { look.music = mMusic->isChecked(); }); });
  Action::on(mWeatherSound,
             [this] { edit([&](SaverLook& look) { look.weatherSound = mWeatherSound->isChecked(); }); });
  Action::on(mVolume, [this] {
    // The reverse of the scaling in `sync()`: step 50 stores 0.5.
    edit([&](SaverLook& look) { look.volume = static_cast<double>(mVolume->value()) / VOLUME_STEPS; });
  });
  for (QPushButton* swatch : mSwatches) {
    Action::on(swatch, [this, swatch] {
      const std::string identifier = swatch->objectName().toStdString();
      if (identifier.empty()) return;
      // Clicking the chosen swatch unchecks it; the sync at the end of `edit()` checks it again.
      edit([&](SaverLook& look) { look.color = identifier; });
    });
  }
}

QWidget* SheetWindow::makeGrid() {
  auto* under = new QWidget;
  auto* underLine = new QHBoxLayout(under);
  underLine->setContentsMargins(0, 0, 0, 0);
  underLine->addWidget(mLine);
  underLine->addWidget(mDate);
  underLine->addStretch();
  auto* colors = new QWidget;
  makeSwatches(colors);
  attachLookActions();
  // The entries must stand in the order of `Row`, since the row number picks the alignment below
  // and `sync()` finds the rows to hide by it.
  const std::array<std::pair<std::string, QWidget*>, ROWS> rows{{
      {Words::say().show, mSegments},
      {mWords.under, under},
      {Words::say().text, mWordsRow},
      {mWords.effect, mEffect},
      {Words::motion(), mMotion},
      {Words::realWeather(), mRealWeather},
      {Words::place().row, mLocation},
      {Words::music(), mMusic},
      {Words::weatherSound(), mWeatherSound},
      {Words::volume(), mVolume},
      {mWords.color, colors},
  }};
  auto* grid = new QWidget;
  grid->setObjectName("grid");
  mGrid = new QGridLayout(grid);
  mGrid->setContentsMargins(0, 0, 0, 0);
  mGrid->setVerticalSpacing(12);
  mGrid->setHorizontalSpacing(14);
  for (int row = 0; row < ROWS; ++row) {
    QLabel* label = SecondaryLabel::make(QtText::of(rows[static_cast<std::size_t>(row)].first));
    QWidget* control = rows[static_cast<std::size_t>(row)].second;
    // Rows of several lines put their label by their first line; the slider's row is centred.
    Qt::Alignment vertical = Qt::AlignBaseline;
    if (row == Message || row == Location || row == Color) vertical = Qt::AlignTop;
    if (row == Volume) vertical = Qt::AlignVCenter;
    mGrid->addWidget(label, row, 0, Qt::AlignRight | vertical);
    mGrid->addWidget(control, row, 1, Qt::AlignLeft | vertical);
    mRows[static_cast<std::size_t>(row)] = {label, control};
  }
  return grid;
}

void SheetWindow::makeContent(QWidget* grid) {
  auto* title = new QLabel("Marquo!");
  title->setObjectName("title");
  title->setFont(QtText::systemFont(15, QFont::Bold));
  auto* separator = new QFrame;
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  mCode = new QLabel;
  mCode->setObjectName("code");
  mHint = SecondaryLabel::make({});
  mHint->setObjectName("status");
  mHint->setWordWrap(true);
  // The window's 460 less the margins of 20 on both sides.
  mHint->setMaximumWidth(420);
  mUpdateRow = new QWidget;
  mUpdateRow->setObjectName("updateRow");
  auto* updateLine = new QHBoxLayout(mUpdateRow);
  // The space after the row is its own margin, so that it goes when the row is hidden.
  updateLine->setContentsMargins(0, 0, 0, 18);
  updateLine->setSpacing(10);
  mUpdate = new QLabel;
  mUpdate->setObjectName("update");
  mUpdate->setFont(QtText::systemFont(13, QFont::Medium));
  mDownload = pushButton(mWords.download, "download");
  updateLine->addWidget(mUpdate);
  updateLine->addWidget(mDownload);
  updateLine->addStretch();
  auto* buttons = new QHBoxLayout;
  mUnlink = pushButton(mWords.unlink, "unlink");
  mClose = pushButton(mWords.close, "close");
  mClose->setDefault(true);
  buttons->addWidget(mUnlink);
  buttons->addStretch();
  buttons->addWidget(mClose);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(20, 20, 20, 20);
  stack->setSpacing(0);
  // Each number is the space added below its child.
  const std::array<std::pair<QWidget*, int>, 6> children{
      {{title, 12}, {grid, 18}, {separator, 18}, {mCode, 4}, {mHint, 12}, {mUpdateRow, 0}}};
  for (auto [child, after] : children) {
    // The separator and the wrapping hint take the whole width; the others keep to the left.
    const bool wide = child == separator || child == mHint;
    stack->addWidget(child, 0, wide ? Qt::Alignment() : Qt::AlignLeft);
    stack->addSpacing(after);
  }
  stack->addLayout(buttons);
}

void SheetWindow::attachLinkActions() {
  Action::on(mDownload, [this] { download(); });
  Action::on(mUnlink, [this] { unlink(); });
  Action::on(mClose, [this] {
    // Removed before closing, so that a notification during the close no longer reaches the
    // window.
    mObservation.remove();
    close();
  });
}

// `setLook()` replaces the whole look, so the change starts from the link's current one; a copy
// kept from earlier would undo text typed since. The sync comes last because it reads the link
// again.
void SheetWindow::edit(const std::function<void(SaverLook&)>& change) {
  SaverLook look = mParts.link.look();
  change(look);
  mParts.link.setLook(look);
  sync();
}

void SheetWindow::showChosen() {
  // Ends any editing first, so that the rows take in what was typed.
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  // The group is exclusive, so one button tells both states. The edit also swaps the visible rows,
  // which is why `fit()` follows.
  edit([&](SaverLook& look) { look.show = mText->isChecked() ? "text" : "clock"; });
  status();
  fit();
}

}  // namespace marquo

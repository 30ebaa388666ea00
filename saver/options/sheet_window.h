#pragma once
// One options window and the state its actions share: its controls, its copy of the words and
// its observation of the link. `Sheet::make` builds it; everything it shows comes from the
// link's look and state and from the words. Main thread only.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <array>
#include <vector>

#include "platform/loop/loop.h"
#include "platform/loop/notification_centre.h"
#include "saver/options/location_row.h"
#include "saver/options/sheet.h"
#include "saver/options/words_row.h"
#include "saver/words/words.h"

namespace marquo {

class SheetWindow : public QDialog {
 public:
  // The rows of the control grid.
  enum Row {
    Show,
    Under,
    Message,
    Effect,
    Motion,
    RealWeather,
    Location,
    Music,
    WeatherSound,
    Volume,
    Color
  };
  static constexpr int ROWS = 11;
  static constexpr int WIDTH = 460;
  static constexpr double PARENT_CHECK_SECONDS = 0.3;
  // The slider's steps between no sound and full volume.
  static constexpr int VOLUME_STEPS = 100;

  SheetWindow(const Sheet::Parts& parts, QWidget* parent);
  ~SheetWindow() override;

  // Brings every control in line with the link's look.
  void sync();
  // Shows the link's state.
  void status();
  // Width 460, and as high as the content needs.
  void fit();

  // The label and the control of a grid row.
  QWidget* rowLabel(Row row) const { return mRows[row].first; }
  QWidget* rowControl(Row row) const { return mRows[row].second; }
  const std::vector<QPushButton*>& swatches() const { return mSwatches; }

  void done(int result) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void makeControls();
  void makeSwatches(QWidget* holder);
  void attachLookActions();
  QWidget* makeGrid();
  void makeContent(QWidget* grid);
  void attachLinkActions();
  // Copies the link's look, lets `change` set one field, stores it and syncs the controls.
  void edit(const std::function<void(SaverLook&)>& change);
  void showChosen();
  void download();
  void unlink();
  void checkParent();
  // Ends the observation and frees the window, however it was closed.
  void finish();
  void syncMotion(bool text);
  void syncSwatches();

  Sheet::Parts mParts;
  Words::Words mWords;
  std::array<std::pair<QWidget*, QWidget*>, ROWS> mRows{};
  QWidget* mSegments = nullptr;
  QButtonGroup* mShow = nullptr;
  QToolButton* mClock = nullptr;
  QToolButton* mText = nullptr;
  WordsRow* mWordsRow = nullptr;
  QComboBox* mLine = nullptr;
  QDateEdit* mDate = nullptr;
  QComboBox* mEffect = nullptr;
  QComboBox* mMotion = nullptr;
  QCheckBox* mRealWeather = nullptr;
  QCheckBox* mMusic = nullptr;
  QCheckBox* mWeatherSound = nullptr;
  QSlider* mVolume = nullptr;
  LocationRow* mLocation = nullptr;
  std::vector<QPushButton*> mSwatches;
  QGridLayout* mGrid = nullptr;
  QLabel* mCode = nullptr;
  QLabel* mHint = nullptr;
  QWidget* mUpdateRow = nullptr;
  QLabel* mUpdate = nullptr;
  QPushButton* mDownload = nullptr;
  QPushButton* mUnlink = nullptr;
  QPushButton* mClose = nullptr;
  loop::Observation mObservation;
  loop::Timer mParentCheck;
  bool mFinished = false;
  std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

}  // namespace marquo

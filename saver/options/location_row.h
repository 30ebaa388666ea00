#pragma once
// The location row: where the weather comes from (a city the user picked, the city nearest to
// the location application's position fix, or the city of the internet address), a search
// field whose Return offers up to eight cities, a button back to automatic and one that runs
// the location application for a new fix. The row stores the pick itself and tells the weather
// client. Main thread only.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/defaults/store.h"
#include "platform/log/log.h"
#include "platform/loop/loop.h"
#include "platform/process/process.h"
#include "saver/options/held_return.h"
#include "saver/where/where.h"
#include "saver/words/words.h"

namespace marquo {

class LocationRow : public QWidget {
 public:
  using CityAnswer = std::function<void(std::optional<std::string>)>;

  // What a row runs on. The references must outlive the row.
  struct Parts {
    defaults::Store* store = nullptr;  // where the pick is kept
    loop::Loop* loop = nullptr;        // the poll timer
    std::function<void()> changed;     // the weather client's `changed`
    // The weather client's `ipCity`: the city label of the internet address, maybe later.
    std::function<void(CityAnswer)> ipCity;
    std::filesystem::path pluginBundle;  // the "Marquo.saver" folder that holds the helper
    log::Logger log{"studio.pellwick.marquo.saver", "view"};

    // The link's defaults, the current loop, the process's weather client, the bundle of `Link`.
    static Parts standard();
  };

  // Seconds between two looks at the running location application.
  static constexpr double POLL_SECONDS = 0.5;

  // A row showing its current state.
  static LocationRow* make(Parts parts);
  // A location application still running is left to end on its own, and is reaped then.
  ~LocationRow() override;

  // Shows the pick or the source of the automatic location, and the hint.
  void show();
  // Stores `pick` (none for automatic), forgets the no-fix state, empties the search field,
  // shows it all and tells the weather client.
  void picked(const std::optional<Where::Pick>& pick);
  // Runs the location application and, once it has ended, goes back to automatic.
  void locate();

  QLabel* value() const { return mValue; }
  QLabel* hint() const { return mHint; }
  QLineEdit* field() const { return mField; }
  QPushButton* automatic() const { return mAuto; }
  QPushButton* refresh() const { return mRefresh; }
  // The last city menu, none before the first search.
  QMenu* menu() const { return mMenu; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit LocationRow(Parts parts);
  void build();
  // Opens the city menu for the field's text; false when the field is empty.
  bool search();
  void tick();
  void setValue(const QString& text);
  // The row's window at its content's width and fitting height.
  static void fitWindow(QWidget* top);
  // The location file's modification time; none when it cannot be read.
  static std::optional<std::filesystem::file_time_type> stamp();

  Parts mParts;
  Words::PlaceWords mWords;
  QLabel* mValue = nullptr;
  QLabel* mHint = nullptr;
  QLineEdit* mField = nullptr;
  QPushButton* mAuto = nullptr;
  QPushButton* mRefresh = nullptr;
  QMenu* mMenu = nullptr;
  loop::Timer mWaiting;
  std::shared_ptr<process::Process> mRunning;
  std::optional<std::filesystem::file_time_type> mStamp;
  bool mNoFix = false;
  HeldReturn mHeld;
};

}  // namespace marquo

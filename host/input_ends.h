#pragma once
// Ends the screen saver on input, as a screen saver ends: any key, any button or wheel, or a
// pointer that moved more than a few pixels from where it rested when the saver began. Filters
// the events of the whole application. Main thread.
#include <QObject>
#include <QPoint>
#include <functional>

namespace marquo::host {

class InputEnds final : public QObject {
 public:
  explicit InputEnds(std::function<void()> ended);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> mEnded;
  QPoint mRest;
};

}  // namespace marquo::host

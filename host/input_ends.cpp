#include "host/input_ends.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>

namespace marquo::host {

// A pointer that jitters by less than this many pixels does not end the saver.
constexpr int kStill = 8;

InputEnds::InputEnds(std::function<void()> ended) : mEnded(std::move(ended)), mRest(QCursor::pos()) {}

bool InputEnds::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
      mEnded();
      return true;
    case QEvent::MouseMove: {
      const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      if ((at - mRest).manhattanLength() > kStill) mEnded();
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace marquo::host

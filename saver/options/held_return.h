#pragma once
// Takes the Return key away from a window's default button while the user types in a row's
// field, and gives it back when the typing ends, so that Return ends the editing instead of
// closing the window.
#include <QPointer>
#include <QPushButton>

class QWidget;

namespace marquo {

class HeldReturn {
 public:
  // When nothing is held yet and a window is given: takes the window's default button (it stops
  // being the default) and holds it. Otherwise nothing.
  void take(QWidget* window);
  // Makes the held button the default again, and holds nothing.
  void give();

  QPushButton* held() const { return mHeld.data(); }

 private:
  QPointer<QPushButton> mHeld;
};

}  // namespace marquo

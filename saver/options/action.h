#pragma once
// A function object made the action of a control: the control owns it (it is the control's
// child), so it lives as long as the control, and a second `on` for the same control replaces
// the first. Buttons and checkboxes fire on a click, menus on a choice the user makes, the date
// field on a date the user enters, the slider when the user lets go (or steps it with a key).
// A change made by the program fires nothing when the caller blocks the control's signals.
#include <QObject>
#include <functional>

class QAbstractButton;
class QComboBox;
class QDateEdit;
class QSlider;

namespace marquo {

class Action : public QObject {
 public:
  static void on(QAbstractButton* control, std::function<void()> run);
  static void on(QComboBox* control, std::function<void()> run);
  static void on(QDateEdit* control, std::function<void()> run);
  static void on(QSlider* control, std::function<void()> run);

  void fire() const { mRun(); }

 private:
  Action(QObject* control, std::function<void()> run);
  // The control's action, made anew: the former one is deleted with its connection.
  static Action* attach(QObject* control, std::function<void()> run);

  std::function<void()> mRun;
};

}  // namespace marquo

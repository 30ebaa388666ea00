/*
 * Ties a control's signal to a function through a child object that is both the signal's receiver
 * and the function's holder. Each `on` first calls `attach`, then connects the new action.
 */
#include "saver/options/action.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QSlider>

namespace marquo {

Action::Action(QObject* control, std::function<void()> run) : QObject(control), mRun(std::move(run)) {
  setObjectName("action");
}

Action* Action::attach(QObject* control, std::function<void()> run) {
  // Deleting the receiver also drops its connection; without this a second `on` would run both
  // functions.
  for (Action* former : control->findChildren<Action*>("action", Qt::FindDirectChildrenOnly)) delete former;
  return new Action(control, std::move(run));
}

void Action::on(QAbstractButton* control, std::function<void()> run) {
  Action* action = attach(control, std::move(run));
  connect(control, &QAbstractButton::clicked, action, &Action::fire);
}

void Action::on(QComboBox* control, std::function<void()> run) {
  Action* action = attach(control, std::move(run));
  connect(control, &QComboBox::activated, action, &Action::fire);
}

void Action::on(QDateEdit* control, std::function<void()> run) {
  Action* action = attach(control, std::move(run));
  // This signal also follows a `setDate` by the program, so callers block signals around it.
  connect(control, &QDateEdit::dateChanged, action, &Action::fire);
}

void Action::on(QSlider* control, std::function<void()> run) {
  Action* action = attach(control, std::move(run));
  // With slider tracking on, Qt's default, this also fires during a drag.
  connect(control, &QSlider::valueChanged, action, &Action::fire);
}

}  // namespace marquo

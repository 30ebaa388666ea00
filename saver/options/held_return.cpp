/*
 * Moves the default flag off the first default button found and back again; a held button deleted
 * meanwhile reads as null and is skipped.
 */
#include "saver/options/held_return.h"

#include <QWidget>

namespace marquo {

void HeldReturn::take(QWidget* window) {
  if (mHeld || window == nullptr) return;
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    if (!button->isDefault()) continue;
    button->setDefault(false);
    mHeld = button;
    return;
  }
}

void HeldReturn::give() {
  if (mHeld) mHeld->setDefault(true);
  mHeld = nullptr;
}

}  // namespace marquo

/*
 * Makes a bare window whose hints ask for a title bar but no close button, leaving closing to the
 * caller.
 */
#include "saver/options/placeholder_sheet.h"

#include <QWidget>

namespace marquo {

QWidget* PlaceholderSheet::make() {
  auto* window = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  window->setObjectName("MarquoOptionsPlaceholder");
  window->setWindowTitle("Marquo!");
  window->setFixedSize(460, 400);
  return window;
}

}  // namespace marquo

/*
 * Makes the options window, on given parts or on the process's shared ones.
 */
#include "saver/options/sheet.h"

#include "saver/link/link.h"
#include "saver/options/link_for_sheet.h"
#include "saver/options/sheet_window.h"

namespace marquo::Sheet {

QWidget* make(QWidget* parent) {
  // Static because the window refers to it and it must outlive every window; all of them share it.
  static LinkForSheet link(Link::shared());
  return make(Parts{link, loop::NotificationCentre::shared(), loop::current(),
                    log::Logger(Link::module(), "view"), LocationRow::Parts::standard()},
              parent);
}

QWidget* make(const Parts& parts, QWidget* parent) {
  return new SheetWindow(parts, parent);
}

}  // namespace marquo::Sheet

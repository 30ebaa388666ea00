#pragma once
// The options window: the screen saver's settings sheet. It edits the saver's own look with one
// control per look field (every change is stored at once through `Link::setLook`, there is no
// confirm step), holds the location row, shows the link's state (the pairing code or the linked
// state, whether the service can be reached, a newer version) and carries the unlink and close
// buttons. Main thread only.
#include <QColor>
#include <QWidget>
#include <string_view>

#include "platform/log/log.h"
#include "platform/loop/loop.h"
#include "platform/loop/notification_centre.h"
#include "saver/options/location_row.h"
#include "saver/options/sheet_link.h"

namespace marquo::Sheet {

// What a window runs on. Every reference must outlive the window.
struct Parts {
  SheetLink& link;                   // the look and the link state
  loop::NotificationCentre& centre;  // where the link posts `Link::changed()`
  loop::Loop& loop;                  // the delayed parent check
  log::Logger log;                   // the views' logger
  LocationRow::Parts place;          // what the location row runs on
};

// A new window, fully built, synced and showing the link's state, on every call. It is a
// top-level window (or a child window of `parent`, its sheet parent); the caller owns it until
// it is closed: a window that closes, whichever way, ends its observation of the link and
// deletes itself. Asks the link for a fresh pass and a version check.
QWidget* make(QWidget* parent = nullptr);
QWidget* make(const Parts& parts, QWidget* parent = nullptr);

// The colour of a colour text, "#" and six hexadecimal digits: the first character is dropped
// whatever it is, the rest is read as an unsigned 32-bit hexadecimal number (digits in either
// case) whose bits 16 to 23, 8 to 15 and 0 to 7 are red, green and blue; opaque sRGB. White when
// nothing is left or the rest does not read.
QColor color(std::string_view text);

}  // namespace marquo::Sheet

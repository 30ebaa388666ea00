#pragma once
// Stands in for the options window until it is built: a new, empty top-level window of the
// options window's size on every call, titled with the product's name. Main thread, with a
// QApplication.
class QWidget;

namespace marquo {

namespace PlaceholderSheet {

// The window; its caller owns it.
QWidget* make();

}  // namespace PlaceholderSheet

}  // namespace marquo

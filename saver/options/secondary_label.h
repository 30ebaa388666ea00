#pragma once
// The look of the window's secondary labels: the placeholder text colour of the palette, in
// the standard or the small system font size.
#include <QLabel>

namespace marquo::SecondaryLabel {

enum class Size { Standard, Small };

void style(QLabel* label, Size size = Size::Standard);
// A new one-line secondary label.
QLabel* make(const QString& text, Size size = Size::Standard);

}  // namespace marquo::SecondaryLabel

#pragma once
// The window's wrapping texts (the detail and the wallpaper note): lines break at `WIDTH`
// pixels, and the label is exactly as high as its lines, so that the window's fitting size
// counts every line. Main thread.
#include <QLabel>

#include <string>

namespace marquo::installer::WrappingLabel {

inline constexpr int WIDTH = 360;

// Makes `label` wrap at `WIDTH`, in the palette's dimmer text colour.
void style(QLabel& label);
// Sets the text and the height its lines take at `WIDTH`.
void setText(QLabel& label, const std::string& text);

}  // namespace marquo::installer::WrappingLabel

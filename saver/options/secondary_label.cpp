/*
 * Restyles a label from its own current palette and font.
 */
#include "saver/options/secondary_label.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

namespace marquo::SecondaryLabel {

void style(QLabel* label, Size size) {
  QPalette palette = label->palette();
  // The colour is copied once, at the time of the call.
  palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
  label->setPalette(palette);
  if (size == Size::Small) {
    QFont font = label->font();
    // A 13 point font becomes 11 points; a second small styling would shrink it again.
    font.setPointSizeF(font.pointSizeF() * 11.0 / 13.0);
    label->setFont(font);
  }
}

QLabel* make(const QString& text, Size size) {
  auto* label = new QLabel(text);
  style(label, size);
  return label;
}

}  // namespace marquo::SecondaryLabel

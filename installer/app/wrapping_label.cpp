#include "installer/app/wrapping_label.h"

#include <QPalette>
#include <QString>

namespace marquo::installer::WrappingLabel {

void style(QLabel& label) {
  // Error texts carry paths; nothing in them is read as markup.
  label.setTextFormat(Qt::PlainText);
  label.setWordWrap(true);
  label.setFixedWidth(WIDTH);
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
  label.setPalette(palette);
}

void setText(QLabel& label, const std::string& text) {
  label.setText(QString::fromStdString(text));
  // A layout asks a label's height for the width the layout offers, not for the narrower one
  // the label keeps to; a fixed height makes the two agree.
  label.setFixedHeight(label.heightForWidth(WIDTH));
}

}  // namespace marquo::installer::WrappingLabel

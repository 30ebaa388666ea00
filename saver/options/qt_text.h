#pragma once
// Small conversions the option views share: UTF-8 texts to Qt's, and the system font at a size.
#include <QApplication>
#include <QFont>
#include <QString>
#include <string>

namespace marquo::QtText {

inline QString of(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// The application's font at `points` and `weight`.
inline QFont systemFont(double points, QFont::Weight weight) {
  QFont font = QApplication::font();
  font.setPointSizeF(points);
  font.setWeight(weight);
  return font;
}

}  // namespace marquo::QtText

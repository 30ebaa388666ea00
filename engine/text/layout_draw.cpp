/*
 * Shared by the layouts: shapes single-run glyphs, draws shaped lines and writes the texts that go
 * into sprite keys. No state is kept between calls, and the canvas gets its transform back after a
 * draw.
 */
#include "engine/text/layout_draw.h"

#include "engine/content/colors.h"
#include "platform/json/number_text.h"

namespace marquo::Layout {

Glyph glyphOf(const Resources& resources, const std::string& text, const std::string& color, const Pen& pen,
              double size, Setting setting) {
  return Glyph{Paragraph::make(resources, {Paragraph::Run{text, color}}, pen, size, setting), 0};
}

void drawLine(draw::Canvas& canvas, const Para& para, double x, double baseline) {
  canvas.save();
  canvas.translate(x + para.lead(), baseline);
  // The line draws with y growing upward, so without this flip its glyphs would stand upside down
  // on a y-down canvas.
  canvas.scale(1, -1);
  para.line().draw(canvas);
  canvas.restore();
}

draw::Color colorOf(const std::string& color) {
  const auto rgb = Colors::rgb(color);
  return draw::Color{rgb[0], rgb[1], rgb[2], 1};
}

std::string penKey(const Pen& pen) {
  if (pen.kind() == Pen::Kind::Text) return "text:" + pen.key();
  // The leading word keeps a digit pen apart from a text pen of the same key.
  return "digit:" + pen.key() + (pen.thin() ? ":thin:" : ":bold:") + pen.textKey() + ":" + pen.lang();
}

std::string numberList(const std::vector<double>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ", ";
    appendNumber(out, values[i]);
  }
  return out + "]";
}

}  // namespace marquo::Layout

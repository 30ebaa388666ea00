#pragma once
// Small shared steps of the layouts: shaping one coloured text into a glyph, drawing a shaped
// line at a baseline, a layout colour as a drawing colour, and the texts that name a pen and a
// list of numbers inside sprite keys.
#include <string>
#include <vector>

#include "engine/text/paragraph.h"
#include "engine/text/pen.h"
#include "platform/draw/canvas.h"
#include "platform/draw/color.h"

namespace marquo::Layout {

// `Paragraph::make` of the one run (text, color) with the pen at `size`, as a glyph with dx 0.
Glyph glyphOf(const Resources& resources, const std::string& text, const std::string& color, const Pen& pen,
              double size, Setting setting);

// Draws a shaped line into a y-down canvas with the line's left edge at x (before its lead)
// and its baseline at `baseline`: translate to (x + lead, baseline), flip y, draw the line.
void drawLine(draw::Canvas& canvas, const Para& para, double x, double baseline);

// A colour text ("#" and six hexadecimal digits) as an opaque sRGB drawing colour.
draw::Color colorOf(const std::string& color);

// Everything a pen's images depend on, for sprite keys: the face key for a text pen; the
// digit-face key, thin or bold, the text-face key and the language for a digit pen.
std::string penKey(const Pen& pen);

// "[" + the numbers in number text joined by ", " + "]".
std::string numberList(const std::vector<double>& values);

}  // namespace marquo::Layout

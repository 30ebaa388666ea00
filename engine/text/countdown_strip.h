#pragma once
// The countdown sign's layout: one line of texts and live digit fields counting towards (or
// away from) a date, fitted into the view, as one sprite whose digits follow the time left.
#include <optional>
#include <string>
#include <variant>

#include "engine/text/countdown_parts.h"
#include "engine/text/laid.h"
#include "engine/text/look.h"
#include "engine/text/paragraph.h"
#include "engine/text/pen.h"
#include "engine/text/resources.h"
#include "platform/cal/calendar.h"

namespace marquo::Layout {

// A text of the countdown line with its pen.
struct PieceText {
  std::string text;
  Pen pen;
  std::optional<std::string> lift;  // ":", "-" or "+", or absent
};

// A piece: a text with its pen, or a live digit field (drawn with the bold pen).
using Piece = std::variant<PieceText, PartField>;

// Lays out the countdown of `look.block` in the fonts and day words of `resources` for the dot pitch at the
// wall time `now` (milliseconds since 1970) in the calendar's zone. The returned sprites and key take a wall
// time in milliseconds since 1970. No countdown, or one that does not fit, gives the empty
// `Laid`.
Laid strip(const Resources& resources, const Look& look, double pitch, double now, const cal::Calendar& cal);

}  // namespace marquo::Layout

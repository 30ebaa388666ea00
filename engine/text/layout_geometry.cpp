/*
 * Works out where and how large the sign's text is drawn and how it moves. The geometry call
 * derives a reference length, then the text size and dot pitch from it, lays out one kind of text,
 * and takes blur and motion from the laid width and drawn size. That order matters, as each step
 * reads the one before. Nothing is kept between calls; the sprites hold what they need through
 * their captures.
 */
#include "engine/text/layout_geometry.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/content/samples.h"
#include "engine/text/clock_layout.h"
#include "engine/text/countdown_strip.h"
#include "engine/text/laid_constants.h"
#include "engine/text/layout_draw.h"
#include "engine/text/scripts.h"
#include "platform/json/number_text.h"

namespace marquo::Layout {

namespace {

// Both rates are in drawn sizes per second: at D = 90 a swing covers its amplitude at 32 points a
// second and a slide travels at 80.
constexpr double SWING_RATE = 16.0 / 45.0;  // 0.35555555555555557
constexpr double SLIDE_RATE = 8.0 / 9.0;    // 0.8888888888888888

// The motion of laid text w points wide in a view W points wide, drawn at D points.
Motion motionOf(TextMotion m, double w, double W, double D, double pitch, bool timedRows) {
  if (m == TextMotion::None || w == 0) return Motion{0, 1, true};
  if (timedRows) {
    // Text wider than the view swings by half its overhang plus half a pitch: w = 340, W = 300 and
    // pitch = 2 give 21 points to each side.
    if (m == TextMotion::Swing) return Motion{w <= W ? 0.1 * w : (pitch - W + w) / 2, 1, true};
    return Motion{w <= W ? W : 0.8 * w, 8, false};
  }
  // A drawn size that is not above 0 has no finite pass: such text stands still, so a sliding
  // slot never waits for a pass that does not end.
  if (!(D > 0)) return Motion{0, 1, true};
  if (m == TextMotion::Swing) {
    // With W = 400, w = 300 and D = 90 the amplitude is 60 and the time 60 / 32 = 1.875 s. The
    // floor of 0.9 s keeps a tiny amplitude from becoming a rapid shake, and a zero one from
    // giving no duration.
    const double amp = W >= w ? 0.2 * w : std::fabs(0.8 * W - w) / 2;
    return Motion{amp, std::max(amp / (D * SWING_RATE), 0.9), true};
  }
  // The pass covers twice the amplitude in both cases, so the pace depends on D alone: W = 400, w
  // = 300 and D = 90 give 800 / 80 = 10 s.
  Motion slide{W >= w ? W : (W + w) / 2, (W >= w ? 2 * W : W + w) / (D * SLIDE_RATE), false};
  // A D just above 0 can still overflow the division.
  if (!std::isfinite(slide.dur)) slide.dur = 1;
  return slide;
}

}  // namespace

double referenceLength(double W, double H) {
  // An 800 × 600 view gives min(370.4, 600) = 370.4; a view longer than 2.16 to 1 is limited by
  // its shorter side instead.
  return std::min(std::max(W, H) / 2.16, std::min(W, H));
}

Laid phrases(const Resources& resources, const Block& block, double size) {
  const std::vector<Run> runs = block.runs();
  if (runs.empty()) return Laid{};
  std::string full;
  for (const auto& run : runs) full += run.text;
  const Pen pen = Pen::text(block.font);
  const double drawn = size * pen.scale(full);
  std::vector<Paragraph::Run> shaped;
  for (const auto& run : runs) shaped.push_back(Paragraph::Run{run.text, run.color});
  auto para = Paragraph::make(resources, shaped, pen, drawn, Setting::Running);
  // Ink may reach beyond the line box, so the sprite's box covers both.
  const draw::Rect box = draw::Rect{0, 0, para->w(), para->h()}.united(para->ink());

  // The key holds the face, the drawn size and each run's colour and text, since a change in one
  // of them changes the image. The \x01 marks where one run ends and the next begins.
  std::string key = "t|" + block.font + "|";
  appendNumber(key, drawn);
  key += "|";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) key += '\x01';
    key += runs[i].color + runs[i].text;
  }

  const Face face = pen.face();
  double cy = para->h() / 2;
  // The centre is measured up from the baseline as a share of the drawn size: base 80, share 0.35
  // and size 100 give 45. Hangul is tested first, the same order as in Pen::scale, so size and
  // centre follow the same script.
  if (Scripts::hasHangul(full)) {
    cy = para->base() - face.inkHangul * drawn;
  } else if (Scripts::hasAsciiLetterOrDigit(full)) {
    cy = para->base() - face.inkLatin * drawn;
  }

  Laid laid;
  laid.w = para->w();
  laid.h = para->h();
  laid.cy = cy;
  laid.top = 0;
  laid.drawn = drawn;
  laid.sprites = [key, box, para](double) {
    // Made in place: a list built from braces would copy the sprite's key and drawing.
    std::vector<TextSprite> sprites(1);
    TextSprite& sprite = sprites.front();
    sprite.key = key;
    sprite.box = box;
    sprite.sigma = -1;
    // The capture shares ownership of the line, so it lives as long as a sprite's drawing does.
    sprite.draw = [para](draw::Canvas& canvas) { drawLine(canvas, *para, 0, para->base()); };
    return sprites;
  };
  laid.key = [key](double) { return key; };
  laid.fixed = true;
  return laid;
}

std::pair<Laid, TextMotion> ownWords(const Resources& resources, const Look& look, double size,
                                     double pitch) {
  const double s1 = size * look.clockScale;
  Laid laid1 = phrases(resources, look.block, s1);
  const TextMotion m = look.block.motion.value();
  const double avail = look.clockScale * look.W * (m == TextMotion::Swing ? 0.75 : 0.9);
  // Sliding text may be wider than the view, so it skips the fitting below.
  if (m == TextMotion::Slide) return {laid1, TextMotion::Slide};
  if (laid1.w <= avail) return {laid1, m};
  // Shrinks in proportion to the excess: 480 points of text in 360 available are laid again at
  // 0.75 of the size.
  Laid laid2 = phrases(resources, look.block, s1 * avail / laid1.w);
  // Text that would shrink below ten dot pitches keeps its size and slides instead.
  if (m == TextMotion::None && laid2.drawn < 10 * pitch) return {laid1, TextMotion::Slide};
  return {laid2, m};
}

double passSeconds(const Resources& resources, const Block& block, double W, double H) {
  const double size = block.size * referenceLength(W, H);
  // Written as a negation so that a NaN size also ends here.
  if (!(size > 0)) return 1;
  const double w = phrases(resources, block, size).w;
  if (w == 0) return 1;
  // Must keep the same distance and rate as the slide in motionOf, or the time given here drifts
  // from the motion shown.
  const double pass = (W >= w ? 2 * W : W + w) / (size * SLIDE_RATE);
  return std::isfinite(pass) ? pass : 1;
}

Geometry geometry(const Resources& resources, const Look& look, double now, const cal::Calendar& cal) {
  const Block& block = look.block;
  Geometry g;
  g.len = referenceLength(look.W, look.H);
  g.size = block.size * g.len;
  // A length of 375 with 91 rows gives a pitch of about 4.43 points.
  g.pitch = look.pitch ? *look.pitch : g.len / K::dotRows(look.dots) / 0.866 / 1.075;

  bool own = false;
  TextMotion m = block.motion.value();
  // A countdown wins over a clock, and both win over words, when more than one is on.
  if (block.dday && block.dday->on) {
    g.laid = strip(resources, look, g.pitch, now, cal);
    g.timed = true;
  } else if (block.clock.on) {
    g.laid = clock(resources, look, g.pitch, g.len, now, cal);
    g.timed = true;
  } else {
    g.timed = block.effect == EffectKey::Sky;
    if (block.id == Samples::saverId()) {
      own = true;
      auto [laid, motion] = ownWords(resources, look, g.size, g.pitch);
      g.laid = std::move(laid);
      m = motion;
    } else {
      g.laid = phrases(resources, block, g.size);
    }
  }

  // The second term caps the glow of large text: at len 375 and pitch 4.43 the cap is about 3.48
  // points, reached once the drawn size passes about 139.
  g.blur = std::min(0.025 * g.laid.drawn, g.pitch / 3 + 2 * g.len / 375);
  // The saver's words may have been shrunk, so their pace follows the size really drawn; they also
  // keep the ordinary motion over the sky effect.
  g.motion = motionOf(m, g.laid.w, look.W, own ? g.laid.drawn : g.size, g.pitch, g.timed && !own);
  g.motion.dur /= look.motionSpeed;
  g.fxUnit = g.len / 375 * look.fxScale;
  g.planeScale = look.planeScale;
  return g;
}

}  // namespace marquo::Layout

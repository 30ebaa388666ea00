/*
 * Turns attributed text into positioned glyph runs and draws the ones a canvas can show. Shaping
 * splits each piece into grapheme clusters, picks a face for each, joins neighbours on the same
 * face into runs and lets HarfBuzz place them, with one pen carried across the whole line.
 * Trailing white space and ink are measured from the finished runs, so those steps must come after
 * shaping. Drawing reads the stored positions and boxes and tests them against the canvas area
 * carried back into text space.
 */
#include "platform/text/line.h"

#include <hb.h>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "platform/log/log.h"
#include "platform/text/font_config.h"

namespace marquo::text {

namespace {

bool isTrailingSpace(char32_t c) {
  return c == U' ' || c == U'\t' || (c >= U'\n' && c <= U'\r') || c == U'\u0085' || c == U'\u2028' ||
         c == U'\u2029';
}

// Characters that need no glyph of their own when choosing a face: controls, joiners and
// variation selectors.
bool needsNoGlyph(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xE0100 && c <= 0xE01EF);
}

// Grapheme cluster boundaries of a piece, as character offsets: starts of each cluster and
// the end. Without ICU's iterator every character is its own cluster.
std::vector<std::size_t> clusterBounds(const std::u32string& text) {
  std::vector<std::size_t> bounds;
  icu::UnicodeString utf16 = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                                           static_cast<int32_t>(text.size()));
  // UTF-16 offset of each character.
  std::vector<int32_t> offsets;
  // ICU reports boundaries in UTF-16 units while the rest of the code counts characters. For
  // U+1F600 followed by 'a' the table is 0, 2, 3, the last entry being the end of the text.
  offsets.reserve(text.size() + 1);
  int32_t at = 0;
  for (char32_t c : text) {
    offsets.push_back(at);
    at += c > 0xFFFF ? 2 : 1;
  }
  offsets.push_back(at);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !breaks) {
    log::systemLog(std::string("[MarquoEngine] createCharacterInstance failed: ") + u_errorName(status),
                   log::Level::Error);
    for (std::size_t i = 0; i <= text.size(); ++i) bounds.push_back(i);
    return bounds;
  }
  breaks->setText(utf16);
  bounds.push_back(0);
  for (int32_t b = breaks->first(); b != icu::BreakIterator::DONE; b = breaks->next()) {
    // The position in the table is the character index: with offsets 0, 2, 3 a boundary at 2 gives
    // character 1.
    auto found = std::lower_bound(offsets.begin(), offsets.end(), b);
    auto index = static_cast<std::size_t>(found - offsets.begin());
    // Keeps the bounds strictly increasing, which also drops the iterator's opening 0, already
    // pushed above. An empty text ends up with the single bound 0 and so has no cluster.
    if (index > bounds.back()) bounds.push_back(index);
  }
  if (bounds.back() != text.size()) bounds.push_back(text.size());
  return bounds;
}

// A cluster made up wholly of characters that need no glyph passes for any face, so it takes the
// first one in the list.
bool hasAll(const SizedFace& face, const char32_t* begin, const char32_t* end) {
  for (const char32_t* c = begin; c != end; ++c) {
    if (!needsNoGlyph(*c) && !face.face().hasCharacter(*c)) return false;
  }
  return true;
}

// Null comes back only when the font has no faces and no fallback was found. A fallback is wrapped
// in a new SizedFace on each call, so two results for the same font differ as pointers.
std::shared_ptr<const SizedFace> chooseFace(const Font& font, const char32_t* begin, const char32_t* end) {
  const auto& faces = font.faces();
  for (const auto& face : faces) {
    if (hasAll(*face, begin, end)) return face;
  }
  for (const auto& face : faces) {
    if (face->face().hasCharacter(*begin)) return face;
  }
  if (!needsNoGlyph(*begin)) {
    if (auto fallback = FontConfig::forCharacter(*begin))
      return std::make_shared<const SizedFace>(fallback, font.size());
  }
  return faces.empty() ? nullptr : faces.front();
}

// Whether two rectangles share a point, edges included.
bool overlaps(const draw::Rect& a, const draw::Rect& b) {
  return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

// The part of user space that lands on the canvas, as a box: the canvas's pixels, grown by two
// for antialiasing, carried back through the inverse of its transform. Nothing when the canvas
// has no known size or its transform cannot be inverted (then every glyph is drawn).
std::optional<draw::Rect> visibleTextSpace(const draw::Canvas& canvas) {
  if (canvas.width() <= 0 || canvas.height() <= 0) return std::nullopt;
  const draw::Affine m = canvas.transform();
  const double det = m.a * m.d - m.b * m.c;
  if (!std::isfinite(det) || det == 0) return std::nullopt;
  // Inverse of x' = a*x + c*y + tx, y' = b*x + d*y + ty. With a = d = 2, tx = 10 and the rest 0,
  // det is 4 and the inverse has a = 0.5 and tx = -5, so canvas x 10 maps back to 0.
  const draw::Affine inverse{m.d / det,
                             -m.b / det,
                             -m.c / det,
                             m.a / det,
                             (m.c * m.ty - m.d * m.tx) / det,
                             (m.b * m.tx - m.a * m.ty) / det};
  constexpr double GROW = 2;
  const double x0 = -GROW, y0 = -GROW, x1 = canvas.width() + GROW, y1 = canvas.height() + GROW;
  constexpr double FAR = std::numeric_limits<double>::infinity();
  double minX = FAR, minY = FAR, maxX = -FAR, maxY = -FAR;
  // A flip or rotation can make any corner the extreme one, so all four are mapped before the box
  // is taken.
  for (const draw::Point corner :
       {draw::Point{x0, y0}, draw::Point{x1, y0}, draw::Point{x0, y1}, draw::Point{x1, y1}}) {
    const draw::Point p = inverse.apply(corner);
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  if (!(std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY)))
    return std::nullopt;
  return draw::Rect{minX, minY, maxX - minX, maxY - minY};
}

}  // namespace

Line Line::shape(const AttributedText& text) {
  Line line;
  double pen = 0;
  std::size_t pieceStart = 0;
  // One buffer serves every run: it is cleared before each and destroyed after the last.
  hb_buffer_t* buffer = hb_buffer_create();
  for (const AttributedText::Piece& piece : text.pieces()) {
    std::vector<std::size_t> bounds = clusterBounds(piece.text);
    std::size_t c = 0;
    // n clusters have n + 1 bounds, so an empty piece, with one bound, yields no run.
    while (c + 1 < bounds.size()) {
      // One run: consecutive clusters drawn with the same face.
      auto face = chooseFace(piece.font, piece.text.data() + bounds[c], piece.text.data() + bounds[c + 1]);
      std::size_t next = c + 1;
      // Fallback faces are made per cluster: a run goes on while the underlying face is the same.
      auto sameFace = [&face](const std::shared_ptr<const SizedFace>& other) {
        return face && other && &face->face() == &other->face();
      };
      while (next + 1 < bounds.size() && sameFace(chooseFace(piece.font, piece.text.data() + bounds[next],
                                                             piece.text.data() + bounds[next + 1]))) {
        ++next;
      }
      std::size_t runStart = bounds[c], runEnd = bounds[next];
      c = next;
      // A cluster without a face adds no glyph and no advance. `c` has already moved on, so the
      // loop still ends, and later indexes stay right because they count from the piece's start.
      if (!face) continue;
      LineRun run;
      run.face = face;
      run.color = piece.color;
      run.start = pieceStart + runStart;
      run.count = runEnd - runStart;

      hb_buffer_clear_contents(buffer);
      // The whole piece is passed with the run as a range in it, so HarfBuzz sees the characters
      // around the run and numbers clusters from the piece's start: a run starting at 3 has 3 as
      // its lowest cluster.
      hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(piece.text.data()),
                          static_cast<int>(piece.text.size()), static_cast<unsigned>(runStart),
                          static_cast<int>(runEnd - runStart));
      // Script, direction and language are guessed from each run's own characters. A right-to-left
      // run comes back in visual order with falling cluster values, which is why the starts are
      // sorted below.
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(face->face().shaper(), buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
      const hb_glyph_position_t* places = hb_buffer_get_glyph_positions(buffer, &count);
      std::vector<std::size_t> starts;
      for (unsigned i = 0; i < count; ++i) starts.push_back(infos[i].cluster);
      std::sort(starts.begin(), starts.end());
      starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
      double scale = face->scale();
      for (unsigned i = 0; i < count; ++i) {
        std::size_t cluster = infos[i].cluster;
        run.glyphs.push_back(infos[i].codepoint);
        // The offsets shift this glyph alone; only the advance moves the pen for those that
        // follow.
        run.positions.push_back({pen + places[i].x_offset * scale, places[i].y_offset * scale});
        run.clusters.push_back(pieceStart + cluster);
        pen += places[i].x_advance * scale;
        // Several glyphs, such as a base and its mark, can share a cluster; waiting for the last
        // adds the kern once.
        bool lastOfCluster = i + 1 == count || infos[i + 1].cluster != cluster;
        if (lastOfCluster && !text.kerns().empty()) {
          auto after = std::upper_bound(starts.begin(), starts.end(), cluster);
          std::size_t clusterEnd = after == starts.end() ? runEnd : *after;
          // Kerns are keyed by character index in the whole text. If the starts are 0, 2, 3,
          // cluster 0 covers characters 0 and 1, as a ligature does, and the kerns of both are
          // added after it.
          for (auto k = text.kerns().lower_bound(pieceStart + cluster);
               k != text.kerns().end() && k->first < pieceStart + clusterEnd; ++k) {
            pen += k->second;
          }
        }
      }
      line.mAscent = std::max(line.mAscent, face->ascent());
      line.mDescent = std::max(line.mDescent, face->descent());
      line.mRuns.push_back(std::move(run));
    }
    pieceStart += piece.text.size();
  }
  hb_buffer_destroy(buffer);
  line.mWidth = pen;

  // Trailing white space: from the first of the white-space characters that end the text.
  std::size_t trailing = text.length();
  {
    // Flattened so the walk back can cross pieces: "ab " followed by " " has length 4 and stops at
    // 2.
    std::vector<char32_t> all;
    for (const auto& piece : text.pieces()) all.insert(all.end(), piece.text.begin(), piece.text.end());
    while (trailing > 0 && isTrailingSpace(all[trailing - 1])) --trailing;
  }
  if (trailing < text.length()) {
    // The trailing part's width: the pen from the first glyph of a trailing cluster to the end.
    double from = line.mWidth;
    bool found = false;
    for (const LineRun& run : line.mRuns) {
      for (std::size_t i = 0; i < run.glyphs.size() && !found; ++i) {
        // With one glyph a character at x 0, 10 and 20, a width of 26 and `trailing` 2, `from`
        // becomes 20 and the white space measures 6. If no glyph qualifies, `from` stays at the
        // width and the result is 0.
        if (run.clusters[i] >= trailing) {
          from = run.positions[i].x;
          found = true;
        }
      }
      if (found) break;
    }
    line.mTrailingWhitespace = line.mWidth - from;
  }

  // Each glyph's box is found once per face: a long line repeats few glyphs many times.
  std::map<std::pair<const SizedFace*, std::uint32_t>, std::optional<draw::Rect>> boxes;
  for (LineRun& run : line.mRuns) {
    run.boxes.reserve(run.glyphs.size());
    for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
      auto [known, made] = boxes.try_emplace({run.face.get(), run.glyphs[i]});
      // `made` tells a new entry from a known glyph without an outline, so an absent box is looked
      // up only once too. The runs own the faces, which keeps the pointer keys valid.
      if (made) known->second = run.face->glyphBounds(run.glyphs[i]);
      const std::optional<draw::Rect>& box = known->second;
      // Stored before the skip below, because drawing indexes boxes and glyphs with the same `i`.
      run.boxes.push_back(box);
      if (!box || (box->width <= 0 && box->height <= 0)) continue;
      draw::Rect moved{box->x + run.positions[i].x, box->y + run.positions[i].y, box->width, box->height};
      // The first box starts the union by itself; uniting with a default rectangle could pull the
      // origin into the ink.
      line.mInk = line.mInk ? line.mInk->united(moved) : moved;
    }
  }
  return line;
}

void Line::draw(draw::Canvas& canvas) const {
  const std::optional<draw::Rect> view = visibleTextSpace(canvas);
  for (const LineRun& run : mRuns) {
    // Without a known visible area nothing can be ruled out, so the run goes over whole.
    if (!view) {
      canvas.drawGlyphs({run.face, run.glyphs, run.positions, run.color});
      continue;
    }
    draw::GlyphRun shown{run.face, {}, {}, run.color};
    for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
      const std::optional<draw::Rect>& box = run.boxes[i];
      const draw::Point at = run.positions[i];
      // A glyph without ink draws nothing; it is kept where its pen position shows.
      const draw::Rect ink = box ? draw::Rect{box->x + at.x, box->y + at.y, box->width, box->height}
                                 : draw::Rect{at.x, at.y, 0, 0};
      const bool reaches = overlaps(ink, *view);
      if (!reaches) continue;
      shown.glyphs.push_back(run.glyphs[i]);
      shown.positions.push_back(at);
    }
    // Equal counts mean no glyph was dropped, so the stored run is passed; a run with no glyph in
    // view is not handed over at all.
    if (shown.glyphs.size() == run.glyphs.size()) {
      canvas.drawGlyphs({run.face, run.glyphs, run.positions, run.color});
    } else if (!shown.glyphs.empty()) {
      canvas.drawGlyphs(shown);
    }
  }
}

}  // namespace marquo::text

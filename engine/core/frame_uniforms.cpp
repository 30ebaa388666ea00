#include "engine/core/frame_uniforms.h"

#include <algorithm>

namespace marquo {

ComposeU ComposeU::of(const FrameU& frame, std::array<float, 2> step) {
  ComposeU c;
  c.step = step;
  c.inverse = {1 / step[0], 1 / step[1]};
  c.centre = {frame.size[0] / 2 + frame.orbit[0], frame.size[1] / 2 + frame.orbit[1]};
  c.radius = 0.5f * frame.tuneF * step[0];
  c.rim = 0.5f / std::max(frame.fine, 0.5f);
  c.bump = frame.tuneD * 0.5f;
  c.halo = frame.tuneC;
  c.hot = 1 / std::max(c.radius, 1.0f);
  c.unlit = frame.unlit * frame.night;
  c.light = frame.light[3] > 0 ? frame.light[3] * 0.5f * frame.night : 0;
  c.reach = 1 / std::max(frame.light[2], 1.0f);
  c.glow = frame.tuneA;
  return c;
}

InstU InstU::within(const Float4& part) const {
  InstU drawn = *this;
  // A point of the cell at `local` from its corner lands at xf.zw + R local (R the turn and scale
  // of xf); the part's corner is `offset` from the cell's.
  const float ox = part[0] - cell[0], oy = part[1] - cell[1];
  drawn.xf[2] += xf[0] * ox - xf[1] * oy;
  drawn.xf[3] += xf[1] * ox + xf[0] * oy;
  drawn.cell = part;
  return drawn;
}

}  // namespace marquo

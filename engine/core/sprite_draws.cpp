/*
 * Draws sprite instances in their given order, long stretches that qualify as points and
 * everything between them as quads. The stretches are chosen by each instance's width in target
 * pixels, and the encoder then walks them front to back, filling each gap with quads before the
 * points that follow, so overlapping sprites keep their order.
 */
#include "engine/core/sprite_draws.h"

#include <algorithm>
#include <cmath>

namespace marquo::SpriteDraws {
namespace {

// The width in target pixels of an instance drawn as a point, 0 when it draws nothing, or -1
// when it must be a quad.
double pointWidth(const InstU& v, double toTarget, double most) {
  // An instance that draws nothing returns 0, not -1, so it lengthens a run instead of breaking
  // it.
  if (v.col[3] <= 0 || (v.xf[0] == 0 && v.xf[1] == 0 && v.xf[2] == 0 && v.xf[3] == 0)) return 0;
  // The negated comparison also sends a NaN scale to the quads.
  if (v.xf[1] != 0 || !(v.xf[0] > 0) || v.cell[2] != v.cell[3]) return -1;
  const double width = static_cast<double>(v.xf[0]) * static_cast<double>(v.cell[2]) * toTarget;
  return width > 0 && width <= most ? width : -1;
}

}  // namespace

double toTarget(const SpriteU& sprite, double frameWidth, int targetWidth) {
  return static_cast<double>(sprite.unit[0]) * static_cast<double>(sprite.unit[1]) *
         static_cast<double>(sprite.frontScale) * targetWidth / frameWidth;
}

std::vector<PointRun> pointRuns(const InstU* instances, int n, double toTarget, double most) {
  std::vector<PointRun> runs;
  for (int i = 0; i < n;) {
    int end = i;
    double widest = 0;
    for (; end < n; ++end) {
      const double width = pointWidth(instances[end], toTarget, most);
      if (width < 0) break;
      widest = std::max(widest, width);
    }
    // A point whose centre lies off the target still reaches onto it by up to half its width.
    if (end - i >= POINT_RUN) runs.push_back({i, end, static_cast<int>(std::ceil(widest / 2)) + 1});
    // When instance i itself needs a quad, end equals i, and i + 1 keeps the loop moving.
    i = std::max(end, i + 1);
  }
  return runs;
}

void encode(gpu::RenderEncoder& encoder, const gpu::RenderPipeline& quads, const gpu::RenderPipeline& points,
            const gpu::Buffer& buffer, const InstU* instances, int n, SpriteU sprite, double frameWidth,
            int targetWidth) {
  encoder.setVertexBuffer(0, buffer, 0);
  auto drawQuads = [&](int from, int to) {
    if (from >= to) return;
    SpriteU block = sprite;
    // The strip draw takes only a count, so the starting instance travels in the uniforms.
    block.first = static_cast<float>(from);
    encoder.setPipeline(quads);
    encoder.setVertexBytes(1, block);
    encoder.drawStrip(4, to - from);
  };
  int quadsFrom = 0;
  const double most = std::min(POINT_MOST, encoder.largestPoint());
  for (const PointRun& run : pointRuns(instances, n, toTarget(sprite, frameWidth, targetWidth), most)) {
    drawQuads(quadsFrom, run.from);
    SpriteU block = sprite;
    block.margin = static_cast<float>(run.margin);
    encoder.setPipeline(points);
    encoder.setVertexBytes(1, block);
    encoder.drawPoints(run.from, run.to - run.from, run.margin);
    quadsFrom = run.to;
  }
  // Draws what follows the last run, or all n instances when there was none.
  drawQuads(quadsFrom, n);
}

}  // namespace marquo::SpriteDraws

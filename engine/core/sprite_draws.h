#pragma once
// The draws of an effect's instances. Each instance is a quad of two triangles, except that a
// long run of unturned instances with square cells (the weather's LED dots, thousands of squares
// a few pixels wide) is drawn as points: software GL shades a tiny quad's blocks of pixels once
// for each of its triangles, and a point once. The runs keep their place in the order of the
// instances, so the blending comes out the same.
#include <cstddef>
#include <vector>

#include "engine/core/frame_uniforms.h"
#include "platform/gpu/gpu.h"

namespace marquo::SpriteDraws {

// The fewest instances in a row worth a draw of points of their own.
constexpr int POINT_RUN = 64;
// The widest point drawn, target pixels (or the device's widest, if less); a wider square is
// drawn as a quad.
constexpr double POINT_MOST = 64;

// Instances from .. to - 1 drawn as points, in clip space grown by `margin` pixels on every side.
struct PointRun {
  int from = 0, to = 0;
  int margin = 0;
};

// How many target pixels one atlas pixel of an unscaled instance covers, `frameWidth` being the
// full-size width the sprite block's pixels count in.
double toTarget(const SpriteU& sprite, double frameWidth, int targetWidth);

// The runs of `n` instances drawn as points, in order, none wider than `most` target pixels;
// `toTarget` as above.
std::vector<PointRun> pointRuns(const InstU* instances, int n, double toTarget, double most = POINT_MOST);

// Draws the `n` instances of `buffer` (whose contents are `instances`) with `quads` and, for the
// runs above, `points`: both pipelines drawing the effect sprites into the encoder's target of
// `targetWidth` pixels across, where `frameWidth` is the full-size width the sprite block's
// pixels are counted in. The buffer is bound as vertex buffer 0 and the sprite block as vertex
// bytes 1, with the first instance of each draw of quads or the margin of each draw of points
// set in it; the caller binds the frame block (bytes 2) and the atlas (texture 0).
void encode(gpu::RenderEncoder& encoder, const gpu::RenderPipeline& quads, const gpu::RenderPipeline& points,
            const gpu::Buffer& buffer, const InstU* instances, int n, SpriteU sprite, double frameWidth,
            int targetWidth);

}  // namespace marquo::SpriteDraws

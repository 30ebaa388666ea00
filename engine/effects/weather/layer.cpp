/*
 * Supplies the layer's sprite kinds and wraps a Program in the plain functions its caller works
 * with. The order of kinds is a contract with Clouds, which adds fixed offsets to base to reach
 * them.
 */
#include "engine/effects/weather/layer.h"

#include <memory>

#include "engine/effects/sky/sky_shapes.h"
#include "engine/effects/sprites.h"
#include "engine/effects/weather/mesh.h"
#include "engine/effects/weather/program.h"
#include "engine/effects/weather/tables.h"
#include "platform/draw/canvas.h"

namespace marquo::Weather {
namespace {

// A part of the sky's cloud body shape: the rim keeps only a 2.4-px crescent along the top
// edge (the shape, less itself moved 2.4 px down); the band only what lies beyond 0.28 h below
// the anchor.
enum class CloudCut { Rim, Band };

// Measures the part from the shape's centre and gives rim and band the same full box, so both line
// up with the body at the same anchor.
Kind cloudPart(int size, CloudCut cut) {
  const Double2 box = tables().SIZE[static_cast<std::size_t>(size)];
  const double w = box[0], h = box[1];
  Kind kind{.l = -w / 2, .t = -h / 2, .r = w / 2, .b = h / 2, .soft = false, .sharp = 1, .draw = {}};
  kind.draw = [w, h, cut](draw::Canvas& canvas) {
    canvas.save();
    if (cut == CloudCut::Rim) {
      Effects::cloudFill(canvas, w, h, 0);
      // Clear erases whatever lies under the shape, so the rim needs a spot on the canvas to
      // itself.
      canvas.setBlend(draw::Blend::Clear);
      canvas.translate(0, 2.4);
      Effects::cloudFill(canvas, w, h, 0);
    } else {
      canvas.clipRect({-w / 2, 0.28 * h, w, h});
      Effects::cloudFill(canvas, w, h, 0);
    }
    canvas.restore();
  };
  return kind;
}

}  // namespace

const Layer& layer() {
  static const Layer made{.kinds = kinds, .build = build, .snap = snap, .ground = ground};
  return made;
}

std::vector<Kind> kinds() {
  Kind led = Effects::dot(16);
  led.soft = true;
  // Clouds finds a rim at base + size and a band at base + 2 + size, so reordering this list would
  // swap parts.
  return {cloudPart(0, CloudCut::Rim), cloudPart(1, CloudCut::Rim), cloudPart(0, CloudCut::Band),
          cloudPart(1, CloudCut::Band), std::move(led)};
}

Built build(const Geo& geo, const Baked& baked, int base, const WeatherPlan& plan, const SkyInputs& sky) {
  // The three functions share one Program, and so its frame cache; it lives until the last of them
  // is gone.
  auto program = std::make_shared<Program>(geo, baked, base, plan, sky);
  Built built;
  built.kindOf = program->kindOf();
  built.xf = [program](int i, double t) { return program->xf(i, t); };
  built.col = [program](int i, double t) { return program->col(i, t); };
  built.shade = [program](double x, double y, double t) { return program->shade(x, y, t); };
  return built;
}

Double2 snap(const Geo& geo, double x, double y) {
  return Mesh{geo.w / 2, geo.h / 2, geo.grid[0], geo.grid[1]}.snap(x, y);
}

}  // namespace marquo::Weather

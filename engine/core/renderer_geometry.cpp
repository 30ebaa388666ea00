// The renderer's one-entry geometry cache and the keep-out boxes it publishes for the sky.
#include <algorithm>
#include <cmath>

#include "engine/core/geometry_key.h"
#include "engine/core/renderer.h"

namespace marquo {

namespace {

// 1 at the centre, 0.7 at a corner.
double placeFactor(std::int64_t place) {
  return place == 0 ? 1.0 : 0.7;
}

}  // namespace

const Geometry* Renderer::geometry(const FrameState& st) {
  if (!st.look) return nullptr;
  if (!geomBlock || !(*geomBlock == st.look->block)) {
    geomBlock = st.look->block;
    geomBlockText = json::encode(st.look->block);
  }
  GeometryKey::of(st, W, H)->writeInto(geomKeyNext, &geomBlockText);
  if (geomKeyNext == geomKey && geom) {
    // The plane scale is handed through to the effects but is no input of the layout, so the
    // key leaves it out: a cached geometry takes the frame's own.
    geom->planeScale = st.look->planeScale;
    return &*geom;
  }
  std::swap(geomKey, geomKeyNext);
  geom = Layout::geometry(*st.look, st.now, st.cal);
  return &*geom;
}

void Renderer::keepOut(const Laid& laid, const SignPlace& place, double edge, double amp, double blur,
                       std::optional<double> thermo, bool mirrored) {
  const double fc = placeFactor(place.now);
  const double m = 0.07 * H, v = 0.276 * H;

  auto boxes = [&](std::int64_t p) {
    std::vector<Effects::KeepOutBox> list;
    const double f = placeFactor(p) / fc;
    const double sw = f * laid.w, sh = f * laid.h, a = f * amp;
    auto add = [&](double x0, double y0, double x1, double y1, double side) {
      list.push_back({{(x0 - blur) / W, (y0 - blur) / H, (x1 + blur) / W, (y1 + blur) / H}, side});
    };
    if (thermo) {
      const double u = *thermo;
      double x0 = 0, y0 = 0;
      if (p == 1) {
        x0 = W - m - 3.6 * u - 42.2 * u;
        y0 = m - 7 * u;
      } else if (p == 2) {
        x0 = m + 3.6 * u - 7 * u;
        y0 = H - m - v - 7 * u;
      } else {
        x0 = m + 3.6 * u - 7 * u;
        y0 = (H - v) / 2 - 7 * u;
      }
      const double w = 49.2 * u, h = v + 11 * u;
      // The thermometer is never mirrored, while the sky is: in the sky's coordinates a
      // mirrored board has it on the other side.
      if (mirrored) x0 = W - x0 - w;
      add(x0, y0, x0 + w, y0 + h, y0 + h / 2 < H / 3 ? 1 : -1);
    }
    if (p == 2) {
      add(edge, edge, edge + sw + 2 * a, edge + sh, 1);
    } else if (p == 1) {
      add(W - edge - sw - 2 * a, H - edge - sh, W - edge, H - edge, -1);
    } else {
      const double cx = laid.centreX();
      const double X = W / 2 - f * (cx - laid.w / 2);
      const double Y = H / 2 + f * (laid.h / 2 + laid.top - laid.cy);
      add(X - sw / 2 - a, Y - sh / 2, X + sw / 2 + a, Y + sh / 2, -1);
    }
    return list;
  };
  textRoom.keepOut = Effects::KeepOut{boxes(place.was), boxes(place.now), place.mix};

  if (laid.h <= 0) {
    textRoom.band = std::nullopt;
    return;
  }
  struct At {
    double y, size, x, half;
  };
  auto bandAt = [&](std::int64_t p) {
    const double fp = placeFactor(p);
    const double hp = fp * laid.h / fc, wp = fp * (amp + laid.w / 2) / fc;
    if (p == 1) return At{(H - m - hp / 2) / H, fp, (W - m - wp) / W, wp / W};
    if (p == 2) return At{(m + hp / 2) / H, fp, (m + wp) / W, wp / W};
    return At{(H / 2 + fp * (laid.top + laid.h / 2 - laid.cy) / fc) / H, fp, 0.5, 1};
  };
  const At was = bandAt(place.was), now = bandAt(place.now);
  auto lerp = [&](double a, double b) { return a + (b - a) * place.mix; };
  textRoom.band = Effects::Band{lerp(was.y, now.y), lerp(was.size, now.size), lerp(was.x, now.x),
                                lerp(was.half, now.half)};
}

}  // namespace marquo

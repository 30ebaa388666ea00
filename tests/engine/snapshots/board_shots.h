#pragma once
// Whole boards through the engine's offscreen snapshot, read back and measured: lit pixels in a
// region, pixels that differ between two pictures, the mean colour of a region. Pictures are
// also written as PNG files when MARQUO_PICTURES names a folder, for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/sign_engine.h"
#include "platform/draw/bitmap.h"
#include "tests/engine/core/sign_engine_fixture.h"
#include "tests/engine/effects/png_file.h"

namespace marquo::testing {

struct Region {
  int x0, y0, x1, y1;  // pixels, x1 and y1 excluded
};

// The brightest channel of a pixel.
inline int brightness(const draw::Bitmap& image, int x, int y) {
  const auto p = image.pixel(x, y);
  return std::max({p[0], p[1], p[2]});
}

// How many pixels of a region have a brightest channel of at least `level`.
inline int litCount(const draw::Bitmap& image, Region r, int level = 150) {
  int lit = 0;
  for (int y = std::max(0, r.y0); y < std::min(image.height(), r.y1); ++y)
    for (int x = std::max(0, r.x0); x < std::min(image.width(), r.x1); ++x)
      if (brightness(image, x, y) >= level) ++lit;
  return lit;
}

// How many pixels of a region differ between two pictures of one size by more than `by` in
// some channel; `where`, when given, picks the pixels that count.
inline int differing(const draw::Bitmap& a, const draw::Bitmap& b, Region r, int by = 40,
                     const std::function<bool(int, int)>& where = {}) {
  int count = 0;
  for (int y = std::max(0, r.y0); y < std::min(a.height(), r.y1); ++y)
    for (int x = std::max(0, r.x0); x < std::min(a.width(), r.x1); ++x) {
      if (where && !where(x, y)) continue;
      const auto p = a.pixel(x, y), q = b.pixel(x, y);
      for (std::size_t c = 0; c < 3; ++c)
        if (std::abs(p[c] - q[c]) > by) {
          ++count;
          break;
        }
    }
  return count;
}

// The mean R, G, B (0 … 255) of a region.
inline std::array<double, 3> meanColor(const draw::Bitmap& image, Region r) {
  std::array<double, 3> sum{0, 0, 0};
  int n = 0;
  for (int y = std::max(0, r.y0); y < std::min(image.height(), r.y1); ++y)
    for (int x = std::max(0, r.x0); x < std::min(image.width(), r.x1); ++x, ++n) {
      const auto p = image.pixel(x, y);
      for (std::size_t c = 0; c < 3; ++c) sum[c] += p[c];
    }
  for (double& v : sum) v /= std::max(1, n);
  return sum;
}

inline void keepPicture(const draw::Bitmap& image, const std::string& name) {
  if (const char* folder = std::getenv("MARQUO_PICTURES"))
    writePng(image, std::string(folder) + "/" + name + ".png");
}

// A plain text sign: no motion, no twinkle, the given effect.
inline Block plainBlock(const std::string& id, const std::string& text, const std::string& effect,
                        const std::string& color = "#FFFFFF") {
  Block block;
  block.id = id;
  block.segments = {Segment(text, color)};
  block.motion = TextMotion::None;
  block.twinkle = Twinkle::Off;
  block.effect = WireEnum<EffectKey>::read(effect);
  block.size = 0.6;
  return block;
}

// An engine on manual clocks that shows one block at a time on a W × H board at scale 1, in the
// given zone with the wall clock fixed at `wallAtZero` (ms since 1970) at engine time 0; no
// battery, no drift, no placement cycle.
class BoardShots : public ::testing::Test {
 protected:
  static constexpr double W = 640, H = 360;

  void SetUp() override {
    mEngine = makeEngine(mClocks);
    ASSERT_TRUE(mEngine->gpu()) << "EGL with OpenGL 4.5 and the Shaders resource are needed";
    setOption([](SignOptions& o) {
      o.timeZone = "UTC";
      o.lang = "en";
      o.battery = false;
      o.textDrift = false;
      o.places = false;
      o.fixedNow = 1798151400000.0;  // 2026-12-24 22:30 UTC
    });
  }

  void setOption(const std::function<void(SignOptions&)>& change) {
    SignOptions options = mEngine->options();
    change(options);
    mEngine->setOptions(options);
  }

  // The board showing `block` at engine time t (the sign starts at engine time 0).
  draw::Bitmap shot(const Block& block, double t) {
    mEngine->setContent(SignContent::block(block));
    mEngine->restart();
    mEngine->state(0, W, H, 1);
    auto picture = mEngine->snapshot(W, H, 1, t, SignEngine::Readback::Image);
    EXPECT_TRUE(picture.image);
    return picture.image ? std::move(*picture.image) : draw::Bitmap(static_cast<int>(W), static_cast<int>(H));
  }

  static constexpr Region whole() { return {0, 0, static_cast<int>(W), static_cast<int>(H)}; }

  std::shared_ptr<ManualClocks> mClocks = std::make_shared<ManualClocks>();
  std::unique_ptr<SignEngine> mEngine;
};

}  // namespace marquo::testing

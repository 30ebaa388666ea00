#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <functional>

#include "engine/core/renderer_probe.h"
#include "engine/text/laid_constants.h"
#include "tests/engine/core/board_fixture.h"

namespace marquo::testing {
namespace {

// The dot lattice of a frame as the board shader lays it: dot (i, j) of the centred lattice.
struct Lattice {
  double cx, cy, dx, dy;
  double x(double i, double j) const { return cx + (i + 0.5 * (std::fmod(std::fabs(j), 2.0))) * dx; }
  double y(double j) const { return cy + j * dy; }
};

Lattice latticeOf(const Renderer& renderer, double pitch) {
  const double dx = static_cast<float>(renderer.scale() * pitch * 1.075);
  double dy = 0.866f * static_cast<float>(dx);
  if (std::fabs(dx - std::round(dx)) <= 0.01) dy = std::round(dy);
  return {renderer.full().first / 2.0, renderer.full().second / 2.0, dx, dy};
}

// The whole glow shares the effect layer's texture and is drawn over it after the dot pass. A
// test that reads the effect layer after a whole frame gives the glow a texture of its own first.
void keepEffectLayer(Renderer& renderer, gpu::Device& device) {
  BoardTargets& targets = probeOf(renderer).changeTargets();
  targets.wholeGlow = device.makeTexture(targets.half.first, targets.half.second, gpu::PixelFormat::RGBA16F);
}

TEST_F(GpuBoard, LitDotsSitOnTheHexLatticeWhereTheTextIsAndNowhereElse) {
  Renderer renderer(sShared, 480, 270, 2);
  FrameState st = frameOf(stillBlock("HI"), renderer);
  st.look->dots = 5;
  const Picture picture = draw(renderer, st);
  picture.keep("still_text");
  const Geometry& g = *probeOf(renderer).geometry();
  const Lattice lattice = latticeOf(renderer, g.pitch);

  // The text's box on the board, grown by its glow.
  const double x0 = 2 * (240 - g.laid.centreX()), y0 = 2 * (135 - g.laid.cy);
  const double grow = 2 * (3 * g.pitch + 3 * g.blur);
  const int bx0 = static_cast<int>(x0 - grow), bx1 = static_cast<int>(x0 + 2 * g.laid.w + grow);
  const int by0 = static_cast<int>(y0 + 2 * g.laid.top - grow),
            by1 = static_cast<int>(y0 + 2 * (g.laid.top + g.laid.h) + grow);
  int brightest = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const bool inside = x >= bx0 && x < bx1 && y >= by0 && y < by1;
      if (inside)
        brightest = std::max(brightest, picture.at(x, y));
      else
        ASSERT_LE(picture.at(x, y), 24) << x << "," << y;  // unlit dots and gaps only
    }
  EXPECT_GE(brightest, 200);

  // Inside the text, even and odd rows alike, the dots' centres are bright and the gaps
  // between neighbouring dots dark.
  for (int parity = 0; parity < 2; ++parity) {
    SCOPED_TRACE(parity ? "odd rows" : "even rows");
    double centres = 0, gaps = 0;
    for (int j = -40; j <= 40; ++j) {
      if (std::abs(j % 2) != parity) continue;
      const double y = lattice.y(j);
      if (y < by0 || y >= by1) continue;
      for (int i = -60; i <= 60; ++i) {
        const double x = lattice.x(i, j);
        if (x < bx0 || x + lattice.dx >= bx1) continue;
        centres += picture.at(static_cast<int>(x), static_cast<int>(y));
        gaps += picture.at(static_cast<int>(x + lattice.dx / 2), static_cast<int>(y));
      }
    }
    EXPECT_GT(centres, 2 * gaps);
  }
}

// The glows are worked out on the dot lattice. They must match what they stand for: the lit
// dots drawn round at half size and blurred with the glow's Gaussian kernel, drawn here as the
// reference — the text glow inside its box, and the board's whole glow: the effect glow
// everywhere with the text glow inside its box, each at its gain. Where the half-size
// picture resolves the dots the two agree pixel by pixel; on a finer lattice the reference
// beats against the half-size pixels, and only the light they spread agrees. A view too small to
// hold the lattice's row sums takes the reference path itself.
TEST_F(GpuBoard, GlowsMatchTheLitDotsDrawnRoundAndBlurred) {
  struct Case {
    double W, H, scale;
    std::int64_t dots;
    bool resolved;  // the dots lie at least four half-size pixels apart
  };
  for (const Case& c : {Case{960, 540, 1, 5, true}, Case{640, 360, 2, 4, true}, Case{320, 180, 2, 3, false},
                        Case{48, 24, 1, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H) + " dots " + std::to_string(c.dots));
    Renderer renderer(sShared, c.W, c.H, c.scale);
    FrameState st = frameOf(stillBlock("HI"), renderer);
    st.look->dots = c.dots;
    // The text glow on its own is drawn by a frame without an effect; with one, the board reads
    // only its whole glow.
    draw(renderer, st);
    const std::vector<float> glowL = probeOf(renderer).targets().textGlow->readFloats();
    const std::array<float, 4> plainBox = probeOf(renderer).lastFrame().bloomBox;
    st.block->effect = EffectKey::Star;
    st.look->block.effect = EffectKey::Star;
    draw(renderer, st);
    ASSERT_TRUE(probeOf(renderer).targets().effectDots && probeOf(renderer).targets().textDots &&
                probeOf(renderer).targets().wholeGlow);
    ASSERT_EQ(c.resolved, 1.075 * probeOf(renderer).geometry()->pitch * renderer.scale() >= 8);
    const FrameU frame = probeOf(renderer).lastFrame();
    ASSERT_EQ(plainBox, frame.bloomBox);
    const std::vector<float> glowWhole = probeOf(renderer).targets().wholeGlow->readFloats();

    auto cb = sShared->queue->commandBuffer();
    // On the lattice the board holds row sums, not the downsampled layers the blur reads.
    ASSERT_TRUE(probeOf(renderer).changeTargets().halfLayersMade(*sShared->device, *cb, true));
    auto down = cb->render({{gpu::ColorAttachment(probeOf(renderer).targets().textHalf),
                             gpu::ColorAttachment(probeOf(renderer).targets().effectHalf)}});
    down.setPipeline(*sShared->down2);
    down.setFragmentBytes(0, frame);
    down.setFragmentTexture(0, *probeOf(renderer).targets().effectDots);
    down.setFragmentTexture(1, *probeOf(renderer).targets().textDots);
    down.drawTriangle();
    down.end();
    // On the lattice the effect frame let the text glow go: the reference is drawn into a new one.
    probeOf(renderer).glow().blur(*cb, probeOf(renderer).targets().textHalf,
                                  probeOf(renderer).changeTargets().textGlowMade(*sShared->device, *cb),
                                  frame.bloomBox);
    probeOf(renderer).glow().blur(*cb, probeOf(renderer).targets().effectHalf,
                                  probeOf(renderer).changeTargets().effectGlowMade(*sShared->device, *cb));
    cb->commit();
    cb->waitUntilCompleted();
    const std::vector<float> referenceL = probeOf(renderer).targets().textGlow->readFloats(),
                             referenceE = probeOf(renderer).targets().effectGlow->readFloats();

    const int w = probeOf(renderer).targets().textGlow->width(),
              h = probeOf(renderer).targets().textGlow->height();
    const auto insideBox = [&](int x, int y) {
      const float fx = static_cast<float>(2 * x + 1), fy = static_cast<float>(2 * y + 1);
      return fx >= frame.bloomBox[0] && fy >= frame.bloomBox[1] && fx <= frame.bloomBox[2] &&
             fy <= frame.bloomBox[3];
    };
    // The whole glow stands for the two summed at their gains, the text's inside its box only.
    const float gainE = frame.tuneB * frame.tuneG / 4.3f;
    std::vector<float> referenceWhole = referenceE;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (std::size_t k = 0; k < 3; ++k) {
          const std::size_t i = static_cast<std::size_t>(y * w + x) * 4 + k;
          referenceWhole[i] = referenceE[i] * gainE + (insideBox(x, y) ? frame.tuneA * referenceL[i] : 0);
        }
    // Compares the pixels `counted` holds.
    const auto compare = [&](const std::vector<float>& got, const std::vector<float>& want,
                             std::size_t channels, double gain, const auto& counted) {
      double most = 0, apart = 0, light = 0, reference = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          for (std::size_t k = 0; k < channels && counted(x, y); ++k) {
            const std::size_t i = (static_cast<std::size_t>(y * w + x)) * 4 + k;
            const auto a = static_cast<double>(got[i]), b = static_cast<double>(want[i]);
            most = std::max(most, std::fabs(a - b));
            apart += std::fabs(a - b);
            light += a;
            reference += b;
          }
      ASSERT_GT(reference, 0);
      EXPECT_NEAR(light, reference, 0.03 * reference);
      if (c.resolved) {
        EXPECT_LE(most, 0.1 * gain);
        EXPECT_LE(apart, 0.08 * reference);
      }
    };
    {
      SCOPED_TRACE("text glow");
      compare(glowL, referenceL, 4, 1, insideBox);
    }
    // A pixel of the whole glow is as far off as its parts may be, each at its gain.
    {
      SCOPED_TRACE("whole glow, outside the text glow's box");
      compare(glowWhole, referenceWhole, 3, static_cast<double>(gainE),
              [&](int x, int y) { return !insideBox(x, y); });
    }
    {
      SCOPED_TRACE("whole glow, inside the box");
      compare(glowWhole, referenceWhole, 3, static_cast<double>(frame.tuneA + gainE), insideBox);
    }
  }
}

// A text that slides is drawn into the text layer once and read moved by as far as it went, until
// the read would pass the layer's margin. Each frame must show what drawing the text where it is
// shows (a fresh renderer's first frame), mirrored or not.
TEST_F(GpuBoard, SlidingTextIsReadMovedFromItsLayerUntilItsMarginRunsOut) {
  for (const bool mirror : {false, true}) {
    SCOPED_TRACE(mirror ? "mirrored" : "plain");
    Block block = stillBlock("HI");
    block.motion = TextMotion::Slide;
    Renderer renderer(sShared, 320, 180, 2);
    const auto frameAt = [&](double t) {
      FrameState st = frameOf(block, renderer, t);
      st.look->mirror = mirror;
      return st;
    };
    renderer.startPassLog();
    draw(renderer, frameAt(10));
    EXPECT_EQ(labels(renderer).front(), "text");
    EXPECT_EQ(probeOf(renderer).lastFrame().shift, 0);
    const float motion0 = probeOf(renderer).lastFrame().motion;

    for (const double t : {10.02, 10.1}) {
      SCOPED_TRACE(t);
      renderer.startPassLog();
      const FrameState st = frameAt(t);
      const Picture picture = draw(renderer, st);
      EXPECT_NE(labels(renderer).front(), "text");
      EXPECT_NE(probeOf(renderer).lastFrame().shift, 0);
      EXPECT_NEAR(probeOf(renderer).lastFrame().shift, probeOf(renderer).lastFrame().motion - motion0, 1e-3);

      Renderer fresh(sShared, 320, 180, 2);
      const Picture where = draw(fresh, st);
      EXPECT_EQ(probeOf(fresh).lastFrame().shift, 0);
      for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(probeOf(renderer).lastFrame().bloomBox[k], probeOf(fresh).lastFrame().bloomBox[k], 1e-2)
            << k;
      // The same dots lit, and nearly the same light: the layer drawn moved and the layer read
      // moved round the text's edges apart.
      const std::vector<float> dots = probeOf(renderer).targets().textDots->readFloats(),
                               want = probeOf(fresh).targets().textDots->readFloats();
      double apart = 0, light = 0;
      for (std::size_t i = 0; i < dots.size(); ++i) {
        apart += std::fabs(static_cast<double>(dots[i] - want[i]));
        light += static_cast<double>(want[i]);
      }
      EXPECT_GT(light, 50);
      EXPECT_LT(apart, 0.02 * light);
      double brightness = 0, differs = 0;
      for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
          brightness += where.at(x, y);
          differs += std::abs(picture.at(x, y) - where.at(x, y));
        }
      EXPECT_LT(differs, 0.02 * brightness);
    }

    // Far along the read would pass the layer's margin: the layer is drawn again where the text is.
    renderer.startPassLog();
    draw(renderer, frameAt(12));
    EXPECT_EQ(labels(renderer).front(), "text");
    EXPECT_EQ(probeOf(renderer).lastFrame().shift, 0);
  }
}

// The text quads draw only the part of their tiles that holds anything. The text layer must be
// what the whole tiles draw, mirrored or not, and the text glow's box must still hold the tiles.
TEST_F(GpuBoard, TextQuadsDrawOnlyThePartOfTheirTilesThatHoldsAnything) {
  for (const bool mirror : {false, true}) {
    SCOPED_TRACE(mirror ? "mirrored" : "plain");
    Renderer renderer(sShared, 320, 180, 2);
    FrameState st = frameOf(stillBlock("HI"), renderer);
    st.look->mirror = mirror;
    draw(renderer, st);
    ASSERT_TRUE(probeOf(renderer).drawnQuads() && !probeOf(renderer).drawnQuads()->empty());
    const std::vector<std::uint8_t> drawn = probeOf(renderer).targets().textLayer->readBytes();

    // The same tiles' whole textures drawn, each where the part its quad draws lies in it, and
    // inside the quad's room.
    auto whole = sShared->device->makeTexture(probeOf(renderer).targets().textLayer->width(),
                                              probeOf(renderer).targets().textLayer->height(),
                                              gpu::PixelFormat::RGBA8);
    auto cb = sShared->queue->commandBuffer();
    auto text = cb->render(clearedPass(whole, FRESH));
    text.setPipeline(*sShared->quad);
    double area = 0, rooms = 0;
    const auto& box = probeOf(renderer).lastFrame().bloomBox;
    for (const DrawnQuad& q : *probeOf(renderer).drawnQuads()) {
      if (q.quad.src[2] > 0 && q.quad.src[3] > 0) {
        QuadU all = q.quad;
        const float w = q.quad.dst[2] / q.quad.src[2], h = q.quad.dst[3] / q.quad.src[3];
        const float left = q.quad.flip > 0.5f ? 1 - q.quad.src[0] - q.quad.src[2] : q.quad.src[0];
        all.dst = {q.quad.dst[0] - left * w, q.quad.dst[1] - q.quad.src[1] * h, w, h};
        all.src = {0, 0, 1, 1};
        EXPECT_GE(all.dst[0], q.room[0] - 1e-3f);
        EXPECT_GE(all.dst[1], q.room[1] - 1e-3f);
        EXPECT_LE(all.dst[0] + all.dst[2], q.room[0] + q.room[2] + 1e-3f);
        EXPECT_LE(all.dst[1] + all.dst[3], q.room[1] + q.room[3] + 1e-3f);
        text.setVertexBytes(0, all);
        text.setVertexBytes(1, probeOf(renderer).lastFrame());
        text.setFragmentBytes(0, all);
        text.setFragmentTexture(0, *q.tex);
        text.drawStrip(4);
      }
      area += static_cast<double>(q.quad.dst[2] * q.quad.dst[3]);
      rooms += static_cast<double>(q.room[2] * q.room[3]);
      EXPECT_LE(box[0], q.room[0]);
      EXPECT_LE(box[1], q.room[1]);
      EXPECT_GE(box[2], q.room[0] + q.room[2]);
      EXPECT_GE(box[3], q.room[1] + q.room[3]);
    }
    text.end();
    cb->commit();
    cb->waitUntilCompleted();
    const std::vector<std::uint8_t> reference = whole->readBytes();
    ASSERT_EQ(drawn.size(), reference.size());
    int most = 0, lit = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      most = std::max(most, std::abs(drawn[i] - reference[i]));
      if (i % 4 == 3 && reference[i] > 128) ++lit;
    }
    EXPECT_GT(lit, 100);
    EXPECT_LE(most, 1);
    EXPECT_LT(area, 0.8 * rooms);
  }
}

// Each kind of field has a pipeline of its own; it must draw exactly what the pipeline that
// draws every kind draws from the same uniforms.
TEST_F(GpuBoard, EachFieldKindsOwnPipelineDrawsWhatTheGeneralOneDraws) {
  for (const std::string effect : {"stage", "aurora", "sky", "snow"}) {
    SCOPED_TRACE(effect);
    Renderer renderer(sShared, 320, 180, 2);
    FrameState st = frameOf(stillBlock("HI"), renderer);
    st.block->effect = WireEnum<EffectKey>::read(effect);
    st.look->block.effect = st.block->effect;
    draw(renderer, st);
    ASSERT_TRUE(probeOf(renderer).fx() && probeOf(renderer).fx()->def.field);
    const FieldUniforms u = probeOf(renderer).fx()->def.field(
        probeOf(renderer).fx()->geo, st.t, probeOf(renderer).fx()->wall, probeOf(renderer).fx()->day);
    ASSERT_NE(&sShared->fieldOf(u.kind), sShared->field.get());
    SpriteU sprite;
    sprite.unit = {static_cast<float>(probeOf(renderer).geometry()->fxUnit),
                   static_cast<float>(renderer.scale())};
    sprite.width = static_cast<float>(renderer.width());
    const auto fieldBy = [&](const gpu::RenderPipeline& pipeline) {
      auto target = sShared->device->makeTexture(probeOf(renderer).targets().effectLayer->width(),
                                                 probeOf(renderer).targets().effectLayer->height(),
                                                 gpu::PixelFormat::RGBA16F);
      auto cb = sShared->queue->commandBuffer();
      auto encoder = cb->render(clearedPass(target, FRESH));
      encoder.setPipeline(pipeline);
      encoder.setVertexBytes(0, u);
      encoder.setVertexBytes(1, sprite);
      encoder.setVertexBytes(2, probeOf(renderer).lastFrame());
      encoder.setFragmentBytes(0, u);
      encoder.setFragmentBytes(1, sprite);
      encoder.drawStrip(4);
      encoder.end();
      cb->commit();
      cb->waitUntilCompleted();
      return target->readFloats();
    };
    const std::vector<float> own = fieldBy(sShared->fieldOf(u.kind)), general = fieldBy(*sShared->field);
    double lit = 0;
    for (float v : general) lit += static_cast<double>(v);
    EXPECT_GT(lit, 0);
    EXPECT_EQ(own, general);
  }
}

// A board holds only the targets its frames draw into: text alone never makes the effect
// layers, and a board whose glows are worked out on the lattice with an effect reads only its
// whole glow, so it makes no effect glow of its own and lets the text glow go; on the lattice it
// holds the row sums and no downsampled layers. A view too small for the lattice's row sums
// blurs both glows from the downsampled layers and keeps them, with no row sums. Text shown again afterwards
// draws the picture a fresh board draws. The same holds for the pipelines only text frames draw with: once
// the effect shows their programs go, and text links them again.
TEST_F(GpuBoard, ABoardMakesOnlyTheTargetsItsFramesDrawInto) {
  struct Case {
    double W, H, scale;
    bool lattice;
  };
  for (const Case& c : {Case{960, 540, 1, true}, Case{48, 24, 1, false}}) {
    SCOPED_TRACE(c.W);
    Renderer renderer(sShared, c.W, c.H, c.scale);
    FrameState st = frameOf(stillBlock("HI"), renderer);
    draw(renderer, st);
    const BoardTargets& targets = probeOf(renderer).targets();
    EXPECT_TRUE(targets.textGlow);
    for (const auto& absent :
         {targets.effectLayer, targets.effectHalf, targets.effectRows, targets.effectGlow, targets.wholeGlow})
      EXPECT_FALSE(absent);
    EXPECT_EQ(static_cast<bool>(targets.textRows), c.lattice);
    EXPECT_EQ(static_cast<bool>(targets.textHalf), !c.lattice);
    EXPECT_TRUE(sShared->composeRGBA->linked() && sShared->dotsTPlain->linked());
    st.block->effect = EffectKey::Star;
    st.look->block.effect = EffectKey::Star;
    draw(renderer, st);
    ASSERT_TRUE(probeOf(renderer).fx());
    // The pipelines only text frames draw with are let go once the effect shows.
    for (const auto& gone : {sShared->composeRGBA, sShared->rowsL, sShared->glow, sShared->downL,
                             sShared->dotsT, sShared->dotsTPlain})
      EXPECT_FALSE(gone->linked());
    for (const auto& present : {targets.effectLayer, targets.wholeGlow}) EXPECT_TRUE(present);
    for (const auto& sums : {targets.textRows, targets.effectRows}) {
      EXPECT_EQ(static_cast<bool>(sums), c.lattice);
      if (sums) {
        EXPECT_EQ(sums->height(), static_cast<int>(probeOf(renderer).lastFrame().grid[3]));
      }
    }
    for (const auto& halves : {targets.textHalf, targets.effectHalf})
      EXPECT_EQ(static_cast<bool>(halves), !c.lattice);
    EXPECT_EQ(targets.wholeGlow, targets.effectLayer);
    EXPECT_EQ(static_cast<bool>(targets.effectGlow), !c.lattice);
    EXPECT_EQ(static_cast<bool>(targets.textGlow), !c.lattice);
    FrameState text = frameOf(stillBlock("HI"), renderer, 11);
    const Picture again = draw(renderer, text);
    EXPECT_TRUE(targets.textGlow);
    EXPECT_TRUE(sShared->composeRGBA->linked() && sShared->dotsTPlain->linked());
    Renderer fresh(sShared, c.W, c.H, c.scale);
    text = frameOf(stillBlock("HI"), fresh, 11);
    EXPECT_EQ(again.bytes, draw(fresh, text).bytes);
  }
}

// The whole glow is drawn into the effect layer's texture once the dot pass has read the layer,
// and the next frame's effect begins from that glow. Every frame must be the picture a board
// whose glow has a texture of its own draws: with sprites, a field and the sky light, on the
// lattice and blurred, over frames in a row.
TEST_F(GpuBoard, TheWholeGlowInTheEffectLayersTextureDrawsThePictureOfOneOfItsOwn) {
  struct Case {
    double W, H, scale;
  };
  for (const Case& c : {Case{320, 180, 2}, Case{48, 24, 1}})
    for (const EffectKey effect : {EffectKey::Star, EffectKey::Aurora, EffectKey::Sky, EffectKey::Snow}) {
      SCOPED_TRACE(std::to_string(c.W) + " " + std::string(WireEnum<EffectKey>(effect).text()));
      Renderer shared(sShared, c.W, c.H, c.scale), own(sShared, c.W, c.H, c.scale);
      Block block = stillBlock("HI");
      block.effect = effect;
      draw(shared, frameOf(stillBlock("HI"), shared));  // text alone first: no effect layer yet
      keepEffectLayer(own, *sShared->device);
      for (const double t : {10.0, 10.5, 11.0}) {
        SCOPED_TRACE(t);
        const Picture mine = draw(shared, frameOf(block, shared, t)),
                      theirs = draw(own, frameOf(block, own, t));
        ASSERT_TRUE(probeOf(shared).fx());
        ASSERT_EQ(probeOf(shared).targets().wholeGlow, probeOf(shared).targets().effectLayer);
        ASSERT_NE(probeOf(own).targets().wholeGlow, probeOf(own).targets().effectLayer);
        double lit = 0;
        for (auto byte : mine.bytes) lit += byte;
        EXPECT_GT(lit, 0);
        EXPECT_EQ(mine.bytes, theirs.bytes);
      }
    }
}

// A field is drawn over the whole effect layer in place of clearing it first: the layer must hold
// what a fresh board draws for the frame, nothing of the sky drawn there the frame before.
TEST_F(GpuBoard, AFieldReplacesWhatTheEffectLayerHeld) {
  for (const EffectKey effect : {EffectKey::Stage, EffectKey::Aurora, EffectKey::Sky, EffectKey::Snow}) {
    SCOPED_TRACE(WireEnum<EffectKey>(effect).text());
    Renderer renderer(sShared, 320, 180, 2), fresh(sShared, 320, 180, 2);
    keepEffectLayer(renderer, *sShared->device);
    keepEffectLayer(fresh, *sShared->device);
    Block before = stillBlock("HI"), block = stillBlock("HI");
    before.effect = effect == EffectKey::Sky ? EffectKey::Aurora : EffectKey::Sky;
    block.effect = effect;
    draw(renderer, frameOf(before, renderer));
    const FrameState st = frameOf(block, renderer, 11);
    draw(renderer, st);
    draw(fresh, st);
    ASSERT_TRUE(probeOf(renderer).fx() && probeOf(renderer).fx()->def.field);
    const std::vector<float> layer = probeOf(renderer).targets().effectLayer->readFloats();
    double lit = 0;
    for (float v : layer) lit += static_cast<double>(v);
    EXPECT_GT(lit, 0);
    EXPECT_EQ(layer, probeOf(fresh).targets().effectLayer->readFloats());
  }
}

// The dot pass leaves out the sky light, the twinkle and the snow cap when a frame shows none of
// them. What it draws must be what the pass with everything draws (with no sky light to add),
// and a frame that twinkles must still be drawn with the twinkle.
TEST_F(GpuBoard, PlainDotPassesDrawWhatTheFullOnesDraw) {
  for (const std::string twinkle : {"off", "sparkle"}) {
    SCOPED_TRACE(twinkle);
    Renderer renderer(sShared, 320, 180, 2);
    Block block = stillBlock("HI");
    block.effect = EffectKey::Star;
    block.twinkle = WireEnum<Twinkle>::read(twinkle);
    const FrameState st = frameOf(block, renderer);
    keepEffectLayer(renderer, *sShared->device);
    draw(renderer, st);
    ASSERT_TRUE(probeOf(renderer).targets().effectDots && probeOf(renderer).targets().textDots &&
                probeOf(renderer).targets().litDots);
    const FrameU frame = probeOf(renderer).lastFrame();
    const auto make = [&] {
      return sShared->device->makeTexture(probeOf(renderer).targets().effectDots->width(),
                                          probeOf(renderer).targets().effectDots->height(),
                                          gpu::PixelFormat::RGBA16F);
    };
    auto D = make(), DT = make(), DL = make();
    auto cb = sShared->queue->commandBuffer();
    {
      auto dots = cb->render({{gpu::ColorAttachment(DT), gpu::ColorAttachment(DL), gpu::ColorAttachment(D)}});
      dots.setPipeline(*sShared->dotsT2Lit);
      dots.setFragmentBytes(0, frame);
      dots.setFragmentTexture(0, *probeOf(renderer).targets().textLayer);
      dots.setFragmentTexture(1, *probeOf(renderer).targets().effectLayer);
      dots.setFragmentTexture(2, *sShared->empty);
      dots.drawTriangle();
      dots.end();
    }
    cb->commit();
    cb->waitUntilCompleted();
    const std::vector<float> text = DT->readFloats();
    double lit = 0;
    for (float v : text) lit += static_cast<double>(v);
    EXPECT_GT(lit, 0);
    EXPECT_EQ(probeOf(renderer).targets().effectDots->readFloats(), D->readFloats());
    EXPECT_EQ(probeOf(renderer).targets().textDots->readFloats(), text);
    EXPECT_EQ(probeOf(renderer).targets().litDots->readFloats(), DL->readFloats());
  }
}

// The effect's dot field holds the effect layer at each dot's centre (read between its texels as
// a texture reads), at the effect dots' brightness and the night dimming.
TEST_F(GpuBoard, EffectDotsHoldTheEffectLayerAtTheDotCentres) {
  Renderer renderer(sShared, 320, 180, 2);
  Block block = stillBlock("HI");
  block.effect = EffectKey::Star;
  FrameState st = frameOf(block, renderer);
  st.night = 0.8;
  keepEffectLayer(renderer, *sShared->device);
  draw(renderer, st);
  ASSERT_TRUE(probeOf(renderer).targets().effectDots && probeOf(renderer).targets().effectLayer);
  const FrameU f = probeOf(renderer).lastFrame();
  const std::vector<float> layer = probeOf(renderer).targets().effectLayer->readFloats(),
                           dots = probeOf(renderer).targets().effectDots->readFloats();
  const int w = probeOf(renderer).targets().effectLayer->width(),
            h = probeOf(renderer).targets().effectLayer->height();
  const auto texel = [&](int x, int y, int k) {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return static_cast<double>(
        layer[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4 +
              static_cast<std::size_t>(k)]);
  };
  const auto spacing = Placement::spacing(f.pitch * 1.075f);
  const auto d = [](float v) { return static_cast<double>(v); };
  const double dx = d(spacing[0]), dy = d(spacing[1]), sx = d(f.size[0]), sy = d(f.size[1]);
  const double gain = d(f.tuneE) * d(f.night);
  double most = 0, lit = 0;
  for (int r = 0; r < probeOf(renderer).targets().effectDots->height(); ++r)
    for (int c = 0; c < probeOf(renderer).targets().effectDots->width(); ++c) {
      const double i = c + d(f.grid[0]), j = r + d(f.grid[1]);
      const double odd = j - 2 * std::floor(j / 2);
      const double x = sx / 2 + d(f.orbit[0]) + (i + 0.5 * odd) * dx, y = sy / 2 + d(f.orbit[1]) + j * dy;
      // Half-size texel coordinates of the centre, and the four texels round it.
      const double u = x / sx * w - 0.5, v = y / sy * h - 0.5;
      const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
      const double a = u - x0, b = v - y0;
      for (int k = 0; k < 4; ++k) {
        const double want = ((1 - a) * (1 - b) * texel(x0, y0, k) + a * (1 - b) * texel(x0 + 1, y0, k) +
                             (1 - a) * b * texel(x0, y0 + 1, k) + a * b * texel(x0 + 1, y0 + 1, k)) *
                            gain;
        const double got =
            d(dots[(static_cast<std::size_t>(r) *
                        static_cast<std::size_t>(probeOf(renderer).targets().effectDots->width()) +
                    static_cast<std::size_t>(c)) *
                       4 +
                   static_cast<std::size_t>(k)]);
        most = std::max(most, std::fabs(got - want));
        lit += want;
      }
    }
  EXPECT_GT(lit, 1);
  EXPECT_LT(most, 0.01);
}

TEST_F(GpuBoard, MirroredBoardIsTheMirrorImageOfTheBoard) {
  Renderer plain(sShared, 320, 180, 2), mirrored(sShared, 320, 180, 2);
  FrameState st = frameOf(stillBlock("Fg"), plain);
  st.look->dots = 5;
  const Picture a = draw(plain, st);
  st.look->mirror = true;
  const Picture b = draw(mirrored, st);
  b.keep("mirrored");
  double flipped = 0, unflipped = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      flipped += std::abs(a.at(x, y) - b.at(a.width - 1 - x, y));
      unflipped += std::abs(a.at(x, y) - b.at(x, y));
    }
  const double pixels = a.width * a.height;
  EXPECT_LT(flipped / pixels, 1.5);  // the dither differs, nothing else
  EXPECT_GT(unflipped / pixels, 4 * flipped / pixels);
}

TEST_F(GpuBoard, NightDimmingDarkensTheBoard) {
  Renderer renderer(sShared, 320, 180, 2);
  FrameState st = frameOf(stillBlock("HI"), renderer);
  const double day = draw(renderer, st).sum(0, 0, 640, 360);
  st.night = 0.3;
  const double night = draw(renderer, st).sum(0, 0, 640, 360);
  EXPECT_LT(night, 0.45 * day);
  EXPECT_GT(night, 0.1 * day);
}

// An empty board after a sign: nothing of the sign's text, dots or glow remains, only the
// unlit dots; a second empty frame has the same signature and is skipped by the engine.
TEST_F(GpuBoard, OffFrameShowsOnlyUnlitDots) {
  Renderer renderer(sShared, 320, 180, 2);
  FrameState sign = frameOf(stillBlock("HI"), renderer);
  sign.block->effect = EffectKey::Star;
  sign.look->block.effect = EffectKey::Star;
  draw(renderer, sign);
  ASSERT_TRUE(probeOf(renderer).targets().effectDots && probeOf(renderer).targets().textDots);

  const Picture off = draw(renderer, offFrame());
  off.keep("off");
  EXPECT_EQ(renderer.lastSignature(), "off");
  EXPECT_EQ(renderer.signature(offFrame(11)), "off");
  EXPECT_FALSE(probeOf(renderer).drawnQuads());
  int brightest = 0, dim = 0;
  for (int y = 0; y < off.height; ++y)
    for (int x = 0; x < off.width; ++x) {
      brightest = std::max(brightest, off.at(x, y));
      if (off.at(x, y) >= 12) ++dim;
    }
  EXPECT_LE(brightest, 0.07 * 255 + 3);             // the unlit level and the dither
  EXPECT_GT(dim, off.width * off.height / 10);      // the unlit dots are there
  EXPECT_LT(dim, off.width * off.height * 6 / 10);  // with dark gaps between them
}

TEST_F(GpuBoard, OffFrameUniformBytes) {
  Renderer renderer(sShared, 320, 180, 2);
  FrameState st = offFrame(42);
  st.unlit = 0.05;
  st.night = 0.5;
  draw(renderer, st);
  std::uint8_t bytes[176];
  std::memcpy(bytes, &probeOf(renderer).lastFrame(), sizeof bytes);
  auto f = [&](std::size_t offset) {
    float v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
  };
  const float p = static_cast<float>(2 * std::min(320 / 2.16, 180.0) / 91 / 0.866 / 1.075);
  const std::pair<std::size_t, float> expected[] = {
      {0, 640},    {4, 360},    {8, 320},          {12, 180},   {16, 0},
      {20, 0},     {24, p},     {28, 0.05f},       {32, 0},     {36, 0},
      {40, 0},     {44, 1},     {48, 1.65f},       {52, 0.6f},  {56, 0.5f},
      {60, 0},     {64, 0},     {68, 0.18f},       {72, 8},     {76, static_cast<float>(K::sparkleMean())},
      {80, 0.8f},  {84, 1},     {88, 0},           {96, 0},     {100, 0},
      {104, 1},    {108, 0},    {112, 0},          {124, 0},    {128, 0},
      {132, 0},    {136, 1},    {140, 1},          {144, 0},    {148, 0},
      {152, 1e9f}, {156, 1e9f}, {160, 0.6041471f}, {164, 1e9f}, {168, 0}};
  for (const auto& [offset, value] : expected) EXPECT_FLOAT_EQ(f(offset), value) << "offset " << offset;
}

TEST_F(GpuBoard, PassLogOfStillSignsAndEffects) {
  Renderer renderer(sShared, 320, 180, 2);
  renderer.startPassLog();
  FrameState st = frameOf(stillBlock("HI"), renderer);
  draw(renderer, st);
  EXPECT_EQ(labels(renderer), (std::vector<std::string>{"text", "dotsT", "down", "bloomL", "compose"}));
  const std::string still = renderer.lastSignature();
  EXPECT_FALSE(still.empty());

  // The same still frame again: the same signature, and the text pass is skipped.
  renderer.startPassLog();
  EXPECT_EQ(renderer.signature(st), still);
  draw(renderer, st);
  EXPECT_EQ(labels(renderer), (std::vector<std::string>{"dotsT", "down", "bloomL", "compose"}));

  struct Case {
    std::string effect;
    std::vector<std::string> passes;
  };
  // The effect's passes come before the text layer's, so that the text's strips are drawn meanwhile.
  const Case cases[] = {
      {"star", {"sprites", "text", "dotsT", "down", "bloomL", "bloomE", "compose"}},
      {"fireworks", {"sprites", "skyLight", "text", "dotsT", "down", "bloomL", "bloomE", "compose"}},
      {"stage", {"field", "sprites", "text", "dotsT", "down", "bloomL", "bloomE", "compose"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.effect);
    Renderer fx(sShared, 320, 180, 2);
    fx.startPassLog();
    FrameState animated = frameOf(stillBlock("HI"), fx);
    animated.block->effect = WireEnum<EffectKey>::read(c.effect);
    animated.look->block.effect = animated.block->effect;
    draw(fx, animated);
    EXPECT_EQ(labels(fx), c.passes);
    EXPECT_EQ(fx.lastSignature(), "");
    EXPECT_EQ(probeOf(fx).lastFrame().fx, 1);
  }
}

// An effect still baking with no atlas of its own to show draws no effect at all.
TEST_F(GpuBoard, EffectWithoutAnAtlasYetDrawsNoEffect) {
  Renderer renderer(sShared, 320, 180, 2);
  renderer.setAsyncBake(true);
  renderer.startPassLog();
  FrameState st = frameOf(stillBlock("HI"), renderer);
  st.block->effect = EffectKey::Rain;
  st.look->block.effect = EffectKey::Rain;
  draw(renderer, st);
  EXPECT_EQ(labels(renderer), (std::vector<std::string>{"text", "dotsT", "down", "bloomL", "compose"}));
  EXPECT_EQ(probeOf(renderer).lastFrame().fx, 0);
  renderer.drainBakes();
  renderer.startPassLog();
  draw(renderer, st);
  EXPECT_EQ(labels(renderer),
            (std::vector<std::string>{"sprites", "dotsT", "down", "bloomL", "bloomE", "compose"}));
}

TEST_F(GpuBoard, SignatureFollowsCrossFadeMirrorUnlitAndPulsingSprites) {
  Renderer renderer(sShared, 320, 180, 2);
  const FrameState st = frameOf(stillBlock("HI"), renderer);
  const std::string base = renderer.signature(st);
  ASSERT_FALSE(base.empty());
  struct Change {
    const char* what;
    std::function<void(FrameState&)> apply;
  };
  const Change changes[] = {
      {"place alpha", [](FrameState& s) { s.place.alpha = 0.4; }},
      {"place mix", [](FrameState& s) { s.place.mix = 0.4; }},
      {"mirror", [](FrameState& s) { s.look->mirror = true; }},
      {"unlit", [](FrameState& s) { s.unlit = 0.1; }},
      {"night", [](FrameState& s) { s.night = 0.5; }},
      {"orbit step", [](FrameState& s) { s.t = 400; }},
  };
  for (const auto& change : changes) {
    FrameState changed = st;
    change.apply(changed);
    EXPECT_NE(renderer.signature(changed), base) << change.what;
  }
  EXPECT_EQ(renderer.signature(frameOf(*st.block, renderer, 299)), base);  // no orbit before five minutes
  // A twinkle or an effect the renderer does not know counts as moving, as every twinkle but
  // "off" and every effect but "none" do.
  for (const char* moving : {"sparkle", "pulse", "glow"}) {
    FrameState twinkling = st;
    twinkling.block->twinkle = WireEnum<Twinkle>::read(moving);
    EXPECT_EQ(renderer.signature(twinkling), "") << moving;
  }
  FrameState unknownEffect = st;
  unknownEffect.block->effect = WireEnum<EffectKey>::read("lava");
  EXPECT_EQ(renderer.signature(unknownEffect), "");

  // A low battery pulses on a still clock: the frames of one second differ; a charging one does not.
  Block clock = stillBlock("");
  clock.segments.clear();
  clock.clock.on = true;
  clock.clock.battery = true;
  clock.clock.show = "both";
  for (bool charging : {false, true}) {
    FrameState a = frameOf(clock, renderer, 10.0), b = frameOf(clock, renderer, 10.0);
    a.look->battery = b.look->battery = BatteryReading{0.1, charging};
    b.t = 10.5;
    EXPECT_EQ(renderer.signature(a) != renderer.signature(b), !charging) << "charging " << charging;
  }
}

// The engine's skip compares redraw keys as records: a frame is skipped exactly when its
// signature text is not empty and equals the last drawn one's.
TEST_F(GpuBoard, AFrameIsSkippedExactlyWhenItsSignatureIsTheLastDrawn) {
  Renderer renderer(sShared, 320, 180, 2);
  const FrameState st = frameOf(stillBlock("HI"), renderer);
  Block clock = stillBlock("");
  clock.segments.clear();
  clock.clock.on = true;
  struct Frame {
    const char* what;
    std::function<FrameState()> make;
  };
  const auto changed = [&](std::function<void(FrameState&)> apply) {
    return [=] {
      FrameState s = st;
      apply(s);
      return s;
    };
  };
  const Frame frames[] = {
      {"the same", [&] { return st; }},
      {"later, before the orbit", [&] { return frameOf(*st.block, renderer, 299); }},
      {"an orbit step", changed([](FrameState& s) { s.t = 400; })},
      {"mirrored", changed([](FrameState& s) { s.look->mirror = true; })},
      {"dimmed", changed([](FrameState& s) { s.night = 0.5; })},
      {"a figure", changed([](FrameState& s) {
         s.figure.emplace();
         s.figure->key = "f";
       })},
      {"twinkling", changed([](FrameState& s) { s.block->twinkle = Twinkle::Sparkle; })},
      {"other text", [&] { return frameOf(stillBlock("HO"), renderer); }},
      {"a clock", [&] { return frameOf(clock, renderer, 10.0); }},
      {"a clock a second later", [&] { return frameOf(clock, renderer, 11.0); }},
      {"nothing", [] { return offFrame(); }},
  };
  for (const Frame& last : frames) {
    draw(renderer, last.make());
    for (const Frame& next : frames) {
      SCOPED_TRACE(std::string(last.what) + " then " + next.what);
      const FrameState frame = next.make();
      const std::string signature = renderer.signature(frame);
      EXPECT_EQ(renderer.skips(frame), !signature.empty() && signature == renderer.lastSignature());
    }
  }
}

// A sky frame at noon records the sun it drew and lights the board from it.
// Still text drifts a whole pixel at a time: on a 180-point view at 2 pixels a point it is
// 5.04 * sin(2 pi t / 431) pixels down, which first rounds to one pixel 6.82 s after the start.
// Until then the frames share a signature and are skipped; the step is drawn.
TEST_F(GpuBoard, AStillSignThatDriftsIsDrawnAgainWhenItsDriftMovesAPixel) {
  Renderer renderer(sShared, 320, 180, 2);
  const Block block = stillBlock("HI");
  const auto at = [&](double t) {
    FrameState st = frameOf(block, renderer, t);
    st.now = 1.7e12;  // the same wall time, so that only the drift differs
    st.textDrift = true;
    return st;
  };
  const std::string first = renderer.signature(at(1));
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(renderer.signature(at(6.5)), first);
  EXPECT_NE(renderer.signature(at(7.0)), first);
  const auto drift = Placement::driftPixels(at(7.0), 180, 2);
  EXPECT_EQ(drift[0], 0);
  EXPECT_EQ(drift[1], 1);
  FrameState still = at(7.0);
  still.textDrift = false;
  EXPECT_EQ(Placement::driftPixels(still, 180, 2), (std::array<double, 2>{0, 0}));
}

TEST_F(GpuBoard, SkyFramesRecordTheSunAndItsLight) {
  Renderer renderer(sShared, 320, 180, 2);
  FrameState st = frameOf(stillBlock("HI"), renderer);
  st.block->effect = EffectKey::Sky;
  st.look->block.effect = EffectKey::Sky;
  st.now = 1.7e12 - std::fmod(1.7e12, 86400e3) + 12 * 3600e3;  // noon UTC
  const Picture picture = draw(renderer, st);
  picture.keep("sky");
  ASSERT_FALSE(renderer.bodies().empty());
  EXPECT_TRUE(renderer.bodies()[0].sun);
  EXPECT_GT(renderer.bodies()[0].r, 0);
  EXPECT_GT(probeOf(renderer).lastFrame().light[3], 0);
  ASSERT_TRUE(probeOf(renderer).textRoom().keepOut);
  EXPECT_EQ(probeOf(renderer).textRoom().keepOut->now.size(), 1u);  // no temperature, no thermometer

  // The light brightens the board round the sun and nothing beyond its reach: the same board
  // composed again without it differs only there.
  FrameU dark = probeOf(renderer).lastFrame();
  dark.light[3] = 0;
  auto target =
      sShared->device->makeTexture(renderer.full().first, renderer.full().second, gpu::PixelFormat::RGBA8);
  auto cb = sShared->queue->commandBuffer();
  probeOf(renderer).compose(*cb, dark, target);
  cb->commit();
  cb->waitUntilCompleted();
  const Picture unlit{target->width(), target->height(), target->readBytes()};
  const auto [lx, ly, reach, strength] = probeOf(renderer).lastFrame().light;
  double near = 0, nearUnlit = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const double distance =
          std::hypot(x + 0.5 - static_cast<double>(lx), y + 0.5 - static_cast<double>(ly));
      if (distance > static_cast<double>(reach) + 1) {
        ASSERT_EQ(picture.at(x, y), unlit.at(x, y)) << x << "," << y;
      } else if (distance < static_cast<double>(reach) / 2) {
        near += picture.at(x, y);
        nearUnlit += unlit.at(x, y);
      }
    }
  EXPECT_GT(near, nearUnlit);
}

}  // namespace
}  // namespace marquo::testing

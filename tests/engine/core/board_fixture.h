#pragma once
// A renderer on the real GL device with helpers to draw one frame of a sign into an RGBA
// target and read it back, and to build the frame states the tests draw.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/renderer.h"
#include "platform/draw/bitmap.h"
#include "tests/engine/effects/png_file.h"

namespace marquo::testing {

// An RGBA8 picture read back from a target, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;

  // The brightest channel of a pixel, 0 … 255.
  int at(int x, int y) const {
    const auto* p =
        &bytes[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
               4];
    return std::max({p[0], p[1], p[2]});
  }
  // The sum of the brightest channels over a rectangle of pixels (clipped to the picture).
  double sum(int x0, int y0, int x1, int y1) const {
    double total = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x) total += at(x, y);
    return total;
  }
  // Written beside the test's checks when MARQUO_PICTURES names a folder.
  void keep(const std::string& name) const {
    const char* folder = std::getenv("MARQUO_PICTURES");
    if (!folder) return;
    draw::Bitmap bitmap(width, height);
    std::copy(bytes.begin(), bytes.end(), bitmap.data());
    writePng(bitmap, std::string(folder) + "/" + name + ".png");
  }
};

class GpuBoard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sShared = Shared::make(gpu::Device::systemDefault(), Resources::of(Bundle(MARQUO_BUNDLE_RESOURCES)));
  }
  static void TearDownTestSuite() { sShared.reset(); }
  void SetUp() override { ASSERT_TRUE(sShared) << "EGL with OpenGL 4.5 and the Shaders resource are needed"; }

  // A still text sign of `text` in white: no motion, no twinkle, no effect, no drift.
  static Block stillBlock(const std::string& text) {
    Block block;
    block.segments = {Segment(text, "#FFFFFF")};
    block.motion = TextMotion::None;
    block.twinkle = Twinkle::Off;
    block.effect = EffectKey::None;
    block.size = 0.6;
    return block;
  }

  static FrameState frameOf(const Block& block, const Renderer& renderer, double t = 10) {
    FrameState st;
    st.block = block;
    Look look;
    look.block = block;
    look.W = renderer.width();
    look.H = renderer.height();
    look.scale = renderer.scale();
    st.look = look;
    st.t = t;
    st.cue = 0;
    st.since = 0;
    st.now = 1.7e12 + 1000 * t;
    st.textDrift = false;
    return st;
  }

  static FrameState offFrame(double t = 10) {
    FrameState st;
    st.t = t;
    st.now = 1.7e12 + 1000 * t;
    return st;
  }

  Picture draw(Renderer& renderer, const FrameState& st) {
    auto target =
        sShared->device->makeTexture(renderer.full().first, renderer.full().second, gpu::PixelFormat::RGBA8);
    auto cb = sShared->queue->commandBuffer();
    renderer.encode(st, target, *cb);
    if (renderer.passLog() && !renderer.passLog()->empty()) {
      renderer.passLog()->back().cb->waitUntilCompleted();
    } else {
      cb->commit();
      cb->waitUntilCompleted();
    }
    return {target->width(), target->height(), target->readBytes()};
  }

  static std::vector<std::string> labels(const Renderer& renderer) {
    std::vector<std::string> out;
    for (const auto& pass : *renderer.passLog()) out.push_back(pass.label);
    return out;
  }

  static std::shared_ptr<Shared> sShared;
};
inline std::shared_ptr<Shared> GpuBoard::sShared;

}  // namespace marquo::testing

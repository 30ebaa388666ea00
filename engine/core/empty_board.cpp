// The renderer's frame entry points as far as they stand: every frame is drawn as the empty
// board (unlit dots only), and the redraw key tells an empty frame ("off") from one that must
// always be drawn (""). The text, effect, dot-field and glow passes replace this file.
#include <chrono>
#include <cmath>

#include "engine/core/renderer.h"
#include "engine/text/laid_constants.h"

namespace marquo {

namespace {

// The frame block the composition reads, 176 bytes, little-endian 32-bit fields.
struct EmptyFrame {
  float size[4];
  float orbit[2] = {0, 0};
  float pitch = 1;
  float unlit = 0;
  float t = 0;
  float motion = 0;
  float sparkle = 0;
  float pulse = 1;
  float tuneA = 1.65f;
  float tuneB = 0.6f;
  float night = 1;
  float front = 0;
  float fx = 0;
  float tuneC = 0.18f;
  float tuneD = 8;
  float sparkleMean = 0;
  float fine = 0;
  float tuneE = 1;
  float snow = 0;
  float pad0 = 0;
  float light[4] = {0, 0, 1, 0};
  float lightColor[4] = {0, 0, 0, 0};
  float grid[4] = {0, 0, 1, 1};
  float bloomBox[4] = {0, 0, 1e9f, 1e9f};
  float tuneF = 0.6041471f;
  float band = 1e9f;
  float tuneG = 0;
  float pad1 = 0;
};
static_assert(sizeof(EmptyFrame) == 176);

}  // namespace

std::string Renderer::signature(const FrameState& st) { return st.block ? std::string() : std::string("off"); }

void Renderer::encode(const FrameState& st, const std::shared_ptr<gpu::Texture>& target, gpu::CommandBuffer& cb) {
  const auto started = std::chrono::steady_clock::now();
  bodies.clear();
  lastSignature = "off";

  EmptyFrame frame;
  frame.size[0] = static_cast<float>(full.first);
  frame.size[1] = static_cast<float>(full.second);
  frame.size[2] = static_cast<float>(full.first) / 2;
  frame.size[3] = static_cast<float>(full.second) / 2;
  const double p = st.even ? *st.even : std::min(std::max(W, H) / 2.16, std::min(W, H)) / 91 / 0.866 / 1.075;
  frame.pitch = static_cast<float>(scale * p);
  frame.unlit = static_cast<float>(st.unlit);
  frame.night = static_cast<float>(st.night);
  frame.sparkleMean = static_cast<float>(K::sparkleMean());
  frame.fine = static_cast<float>(0.4 * scale);

  // Nothing of an earlier sign may show through: the text layer and both glows start clear.
  clear(cb, {T, BL, BE}, fresh);

  auto encoder = cb.render(pass(target, fresh));
  encoder.setPipeline(target->format() == gpu::PixelFormat::BGRA8 ? *shared->composeBGRA : *shared->composeRGBA);
  encoder.setFragmentBytes(0, frame);
  encoder.setFragmentTexture(0, *T);
  encoder.setFragmentTexture(1, *BL);
  encoder.setFragmentTexture(2, *BE);
  encoder.setFragmentTexture(3, *shared->empty);
  encoder.setFragmentTexture(4, *shared->empty);
  encoder.setFragmentTexture(5, *shared->dither);
  encoder.drawTriangle();
  encoder.end();
  cpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace marquo

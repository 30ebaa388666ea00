#pragma once
// Draws an effect's field picture on the real GPU layer: a full-target triangle whose fragments
// call one picture function at their pixel centres (effect pixels, y downwards), with the field
// block bound as the effect fills it. Returns four floats a pixel, rows from the top.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/effects/effects.h"
#include "platform/gpu/gpu.h"

namespace marquo::testing {

inline std::string bundleText(const std::string& name) {
  std::ifstream file(std::string(MARQUO_BUNDLE_RESOURCES) + "/" + name);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// `call` is the fragment's picture, an expression over `p` (vec2) and the block `field`.
inline std::vector<float> drawField(const std::string& resource, const std::string& call,
                                    const FieldUniforms& uniforms, int width, int height) {
  const auto device = gpu::Device::systemDefault();
  if (!device) {
    ADD_FAILURE() << "EGL with OpenGL 4.5 is needed";
    return {};
  }
  const std::string source = R"(
#ifdef VERTEX
void vFull() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
layout(std140, binding = 4) uniform Field {
  ivec2 kindPad; vec2 size; vec4 v0; vec4 v1; vec4 c0; vec4 c1; vec4 c2; vec4 c3; vec4 c4;
} field;
layout(location = 0) out vec4 out0;
)" + bundleText(resource) +
                             "\nvoid fPicture() { vec2 p = gl_FragCoord.xy; out0 = " + call + "; }\n#endif\n";
  std::string error;
  const auto library = device->makeLibrary(source, &error);
  if (!library) {
    ADD_FAILURE() << error;
    return {};
  }
  const auto pipeline =
      device->makeRenderPipeline(*library, {"vFull", "fPicture", {gpu::PixelFormat::RGBA32F}, false}, &error);
  if (!pipeline) {
    ADD_FAILURE() << error;
    return {};
  }
  const auto target = device->makeTexture(width, height, gpu::PixelFormat::RGBA32F);
  const auto queue = device->makeQueue();
  const auto commands = queue->commandBuffer();
  auto encoder = commands->render({{gpu::ColorAttachment(target)}});
  encoder.setPipeline(*pipeline);
  encoder.setFragmentBytes(0, uniforms);
  encoder.drawTriangle();
  encoder.end();
  commands->commit();
  commands->waitUntilCompleted();
  return target->readFloats();
}

}  // namespace marquo::testing

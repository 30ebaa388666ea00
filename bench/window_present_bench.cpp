// What presenting a frame into a 1920 × 1080 X11 window costs: one full-screen pass drawn each
// frame, either straight into the surface's drawable and presented, into its drawable drawn band
// by band (each band shown as it is drawn), or into a texture of its own that is then copied in
// and presented; the drawable also when the surface is made to swap (the way it presents on a
// GPU); and, for scale, the pass alone into a texture with nothing presented. Counters: cpu_ms per frame, the
// process's every thread plus the X server's, from /proc, and the X server's share of it.
#include <benchmark/benchmark.h>

#include "bench/process_cpu.h"
#include "platform/gpu/surface.h"

// Xlib last: its macros clash with C++ names.
#include "tests/fakes/x_server.h"

namespace marquo {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;

constexpr const char* kSource = R"(
#ifdef VERTEX
layout(std140, binding = 3) uniform Target { vec2 size; } target;
layout(location = 0) noperspective out vec2 vPixel;
void vFull() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vPixel = p * target.size;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
layout(location = 0) out vec4 out0;
layout(location = 0) noperspective in vec2 vPixel;
layout(std140, binding = 4) uniform Tick { float t; } tick;
void fFill() {
  vec2 p = vPixel / 64.0;
  out0 = vec4(fract(p.x + tick.t), fract(p.y), 0.5, 1.0);
}
#endif
)";

enum class Present { NotShown, WindowTarget, InBands, CopiedIn };

void run(benchmark::State& state, Present present,
         gpu::Surface::Present way = gpu::Surface::Present::SharedMemory) {
  // The machines these figures are compared on run llvmpipe with four threads.
  setenv("LP_NUM_THREADS", "4", 0);
  const std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
  fakes::XServer server(120, screen.c_str());
  if (!server.display) return state.SkipWithError("Xvfb did not start");
  const Window window = server.window(kWidth, kHeight);
  auto device = gpu::Device::make(server.name);
  if (!device) return state.SkipWithError("no GL device on the X server");
  auto surface = gpu::Surface::make(device, window, way);
  auto library = device->makeLibrary(kSource);
  auto pipeline =
      library ? device->makeRenderPipeline(*library, {"vFull", "fFill", {gpu::PixelFormat::BGRA8}}) : nullptr;
  if (!surface || !pipeline) return state.SkipWithError("no window surface or pipeline");
  auto queue = device->makeQueue();
  const auto target = present == Present::WindowTarget ? surface->drawable(kWidth, kHeight)
                      : present == Present::InBands
                          ? surface->bandedDrawable(kWidth, kHeight)
                          : device->makeTexture(kWidth, kHeight, gpu::PixelFormat::BGRA8);
  if (present == Present::InBands && !target->bands()) return state.SkipWithError("no frame drawn in bands");
  float t = 0;
  auto frame = [&] {
    auto cb = queue->commandBuffer();
    t += 1.0f / 60;
    auto draw = [&](const gpu::RenderPass& pass) {
      auto encoder = cb->render(pass);
      encoder.setPipeline(*pipeline);
      encoder.setFragmentBytes(0, t);
      encoder.drawTriangle();
      encoder.end();
    };
    gpu::drawOverEveryPixel(target, draw);
    cb->commit();
    if (present == Present::NotShown)
      cb->waitUntilCompleted();
    else
      surface->present(*target);
  };
  for (int i = 0; i < 10; ++i) frame();  // shaders compiled, buffers made
  const double ours0 = bench::cpuSeconds(getpid()), server0 = bench::cpuSeconds(server.pid);
  double frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  const double ours = bench::cpuSeconds(getpid()) - ours0, inServer = bench::cpuSeconds(server.pid) - server0;
  state.counters["cpu_ms"] = 1000 * (ours + inServer) / frames;
  state.counters["x_server_cpu_ms"] = 1000 * inServer / frames;
}

void BM_FullScreenPassNotPresented(benchmark::State& state) {
  run(state, Present::NotShown);
}
void BM_FullScreenPassIntoWindowTarget(benchmark::State& state) {
  run(state, Present::WindowTarget);
}
void BM_FullScreenPassInBands(benchmark::State& state) {
  run(state, Present::InBands);
}
void BM_FullScreenPassCopiedIntoWindow(benchmark::State& state) {
  run(state, Present::CopiedIn);
}
void BM_FullScreenPassIntoWindowTargetSwapped(benchmark::State& state) {
  run(state, Present::WindowTarget, gpu::Surface::Present::Swap);
}
BENCHMARK(BM_FullScreenPassNotPresented)->Iterations(240)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScreenPassIntoWindowTarget)->Iterations(240)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScreenPassInBands)->Iterations(240)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScreenPassCopiedIntoWindow)->Iterations(240)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScreenPassIntoWindowTargetSwapped)
    ->Iterations(240)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marquo

BENCHMARK_MAIN();

#include "platform/gpu/gaussian_blur.h"

#include <algorithm>
#include <cmath>

#include "platform/gpu/device_state.h"

namespace marquo::gpu {

namespace {

constexpr const char* SOURCE = R"(
#ifdef VERTEX
layout(location = 0) out vec2 vUV;
void vBlur() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUV = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
layout(std140, binding = 4) uniform Pass { vec2 dir; float count; float centre; vec2 shift; } u;
layout(std430, binding = 5) readonly buffer Taps { vec2 taps[]; };
layout(binding = 0) uniform sampler2D source;
layout(location = 0) out vec4 colour;
void fBlur() {
  vec2 texel = 1.0 / vec2(textureSize(source, 0));
  vec2 uv = (gl_FragCoord.xy + u.shift) * texel;
  vec4 sum = u.centre * texture(source, uv);
  int n = int(u.count);
  for (int i = 0; i < n; ++i) {
    vec2 d = u.dir * taps[i].x * texel;
    sum += taps[i].y * (texture(source, uv + d) + texture(source, uv - d));
  }
  colour = sum;
}
#endif
)";

struct PassUniforms {
  float dir[2];
  float count;
  float centre;
  float shift[2];  // added to a pixel's place to find it in the source
  float pad[2];
};

}  // namespace

std::unique_ptr<GaussianBlur> GaussianBlur::make(const std::shared_ptr<Device>& device, float sigma) {
  if (!device || !(sigma > 0)) return nullptr;
  device->state()->bind();
  GLuint program = device->state()->program(SOURCE, "vBlur", "fBlur");
  if (!program) return nullptr;
  return std::unique_ptr<GaussianBlur>(new GaussianBlur(device, program, sigma));
}

void GaussianBlur::prepare(DeviceState& device) {
  device.prepareProgram(SOURCE, "vBlur", "fBlur");
}

GaussianBlur::GaussianBlur(std::shared_ptr<Device> device, unsigned program, float sigma)
    : mDevice(std::move(device)), mProgram(program), mSigma(sigma) {
  // Discrete weights out to 3 sigma, normalised, then paired so that one bilinear sample
  // between texels h and h + 1 takes both of their weights.
  const int r = std::max(1, static_cast<int>(std::ceil(3.0f * sigma)));
  mReach = r;
  std::vector<float> g(static_cast<std::size_t>(r) + 1);
  float total = 0;
  for (int i = 0; i <= r; ++i) {
    g[static_cast<std::size_t>(i)] = std::exp(-static_cast<float>(i * i) / (2.0f * sigma * sigma));
    total += i == 0 ? g[0] : 2.0f * g[static_cast<std::size_t>(i)];
  }
  mCentre = g[0] / total;
  for (int h = 1; h <= r; h += 2) {
    float w1 = g[static_cast<std::size_t>(h)] / total;
    float w2 = h + 1 <= r ? g[static_cast<std::size_t>(h) + 1] / total : 0.0f;
    mTaps.push_back(w1 + w2 > 0 ? (static_cast<float>(h) * w1 + static_cast<float>(h + 1) * w2) / (w1 + w2)
                                : static_cast<float>(h));
    mTaps.push_back(w1 + w2);
  }
}

int GaussianBlur::bandRows(int width) const {
  const int margin = reach() + 1;
  const auto rows = static_cast<long long>(BAND_BYTES / (static_cast<std::size_t>(std::max(width, 1)) * 8));
  return static_cast<int>(std::max<long long>(MIN_BAND_ROWS, rows - 2 * margin));
}

void GaussianBlur::encode(CommandBuffer& buffer, const std::shared_ptr<Texture>& source,
                          const std::shared_ptr<Texture>& destination) {
  const int width = source->width(), height = source->height();
  // The rows pass writes the intermediate as a ring of rows, source row s at row s mod `ring`.
  // Each band's columns pass reads the band's rows and `margin` rows above and below it; the
  // rows pass of a band adds only the rows not yet there, so no row is blurred twice. Rows
  // beyond the source's top and bottom come out transparent black, as the edge needs. A band's
  // rows are written only after every source row up to `margin` below it has been read, so
  // the source may be the destination. A source that a ring would not make smaller is one
  // band: the intermediate is then as tall as the source, and reads beyond it see zero.
  const int margin = reach() + 1;
  const bool banded = bandRows(width) + 2 * margin < height;
  const int band = banded ? bandRows(width) : height;
  const int lead = banded ? margin : 0;  // the rows above and below a band that it reads
  const int ring = band + 2 * lead;
  if (!mMiddle || mMiddle->width() != width || mMiddle->height() != ring)
    mMiddle = mDevice->makeTexture(width, ring, PixelFormat::RGBA16F);
  if (!mMiddle) return;
  auto& state = mDevice->state();
  const auto taps = static_cast<float>(mTaps.size() / 2);
  auto bind = [&](float dx, float dy, float shift) {
    glUseProgram(mProgram);
    glDisable(GL_BLEND);
    const PassUniforms uniforms{{dx, dy}, taps, mCentre, {0, shift}, {0, 0}};
    state->bindBytes(4, &uniforms, sizeof uniforms);
    state->bindBytes(5, mTaps.data(), mTaps.size() * sizeof(float));
  };
  int done = -lead;  // the rows pass has written the source rows before this one
  for (int y0 = 0; y0 < height; y0 += band) {
    const int y1 = std::min(height, y0 + band);
    {
      auto rows = buffer.render({{{mMiddle, LoadAction::Load}}});
      while (done < y1 + lead) {
        const int at = ((done % ring) + ring) % ring;
        const int rowsNow = std::min(y1 + lead - done, ring - at);
        bind(1, 0, static_cast<float>(done - at));
        state->bindTextureUnit(0, source->glName(), true);
        rows.setScissor(0, at, width, at + rowsNow);
        rows.drawTriangle();
        done += rowsNow;
      }
      rows.end();
    }
    // Each band writes only its own rows, and every row of the destination is some band's.
    auto columns = buffer.render({{{destination, LoadAction::Load}}});
    bind(0, 1, 0);
    if (banded)
      state->bindTextureUnitRingOfRows(0, mMiddle->glName());
    else
      state->bindTextureUnit(0, mMiddle->glName(), true);
    columns.setScissor(0, y0, width, y1);
    columns.drawTriangle();
    columns.end();
  }
}

}  // namespace marquo::gpu

// The renderer's shaders: the text quads, the effect sprites and field, the LED dot fields, the
// glow's downsample and blur, the sky light and the final composition.
//
// Conventions of the GPU layer: code of each stage sits inside VERTEX, FRAGMENT or COMPUTE;
// an entry is a plain function; vertex data i is binding i, fragment data i is binding 4 + i;
// fragment texture i is unit i. Row 0 is the top of every texture and gl_FragCoord.y counts
// rows from the top, so a position p in target pixels (y down) is at clip p / size * 2 - 1.
// Colours are sRGB-encoded values, premultiplied; nothing converts them.
//
// The bundle's Shaders resource is this file preceded by the effects' field pictures
// (effects_*.glsl), which fField calls.

// ---- blocks shared by the stages

// The frame block, 176 bytes (see FrameU in the renderer).
struct Frame {
  vec4 size;        // full width, height; half width, height (pixels)
  vec2 orbit;       // orbit offset, pixels
  float pitch;      // LED dot pitch, pixels
  float unlit;      // brightness of unlit dots
  float t;          // engine seconds
  float motion;     // text motion offset, pixels
  float sparkle;    // 1 when the text sparkles
  float pulse;      // pulse brightness
  float tuneA;      // glow strength of the text
  float tuneB;      // glow strength of the effects
  float night;      // night dimming, 1 = none
  float front;      // 1 when the effect draws in front of the text
  float fx;         // 1 when an effect is drawn
  float tuneC;      // glow of unlit dots
  float tuneD;      // sharpness of the dot edge
  float sparkleMean;
  float fine;       // width of the dot edge, pixels
  float tuneE;      // effect dot brightness
  float snow;       // snow cap on the text
  float pad0;
  vec4 light;       // sky light: x, y, radius (pixels), strength
  vec4 lightColor;
  vec4 grid;        // first column, first row, columns, rows
  vec4 bloomBox;    // text glow region, pixels
  float tuneF;      // dot radius as a part of the pitch
  float band;       // figure band y, pixels
  float tuneG;      // effect glow mix
  float pad1;
};

struct Quad {
  vec4 dst;         // x, y, width, height in text-target pixels, y down
  vec4 src;         // left, top, width, height as fractions of the tile
  float opacity;
  float flip;
  vec2 pad;
};

struct SpriteBlock {
  vec2 unit;        // effect unit in points, pixels per point
  float flip;
  float width;      // view width, points
  vec2 orbit;       // orbit offset, points
  float frontScale;
  float pad;
  vec2 atlas;       // atlas size, pixels
};

struct FieldBlock {
  int kind;         // 1 beams, 2 aurora, 3 sky gradient, 4 snow haze
  int pad;
  vec2 size;        // canvas size in effect pixels
  vec4 v0, v1;
  vec4 c0, c1, c2, c3, c4;
};

struct Instance {
  vec4 xf;          // scale·cos, scale·sin, x, y (effect units)
  vec4 col;         // tint, straight alpha
  vec4 cell;        // atlas cell x, y, width, height
};

// ---- vertex stage

#ifdef VERTEX
layout(location = 0) out vec2 vUV;
layout(location = 1) out vec4 vColour;
layout(location = 2) flat out float vOpacity;

layout(std140, binding = 0) uniform QuadV { Quad q; } quadV;
layout(std140, binding = 1) uniform FrameV1 { Frame f; } frameV1;
layout(std430, binding = 0) readonly buffer Instances { Instance inst[]; };
layout(std140, binding = 1) uniform SpriteV { SpriteBlock s; } spriteV;
layout(std140, binding = 2) uniform FrameV2 { Frame f; } frameV2;

vec2 corner() { return vec2(gl_VertexID & 1, gl_VertexID >> 1); }
vec4 clipOf(vec2 p, vec2 size) { return vec4(p / size * 2.0 - 1.0, 0.0, 1.0); }

// One triangle covering the target; vUV runs 0…1 over it, row 0 at the top.
void vFull() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUV = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}

// A text tile quad in the half-size text target.
void vQuad() {
  Quad q = quadV.q;
  vec2 c = corner();
  vec2 p = q.dst.xy + c * q.dst.zw;
  float u = q.flip > 0.5 ? 1.0 - c.x : c.x;
  vUV = q.src.xy + vec2(u, c.y) * q.src.zw;
  vOpacity = q.opacity;
  gl_Position = clipOf(p, frameV1.f.size.zw);
}

// An effect instance: its kind's atlas cell turned and scaled by xf, in effect units, placed
// in points (mirrored when asked), moved by the orbit and drawn into the half-size effect layer.
void vSprite() {
  Instance i = inst[gl_InstanceID];
  SpriteBlock s = spriteV.s;
  Frame f = frameV2.f;
  vec2 c = corner();
  vec2 local = c * i.cell.zw;
  vec2 turned = vec2(i.xf.x * local.x - i.xf.y * local.y, i.xf.y * local.x + i.xf.x * local.y);
  vec2 points = (i.xf.zw + turned) * s.unit.x;
  if (s.flip > 0.5) points.x = s.width - points.x;
  points += s.orbit;
  vec2 full = points * s.unit.y;
  vec2 centre = f.size.xy * 0.5;
  full = centre + (full - centre) * s.frontScale;
  bool hidden = all(equal(i.xf, vec4(0.0)));
  vUV = (i.cell.xy + c * i.cell.zw) / s.atlas;
  vColour = vec4(i.col.rgb, 1.0) * i.col.a;
  gl_Position = hidden ? vec4(2.0, 2.0, 2.0, 1.0) : clipOf(full, f.size.xy);
}

// The field pass: a strip of four vertices covering the effect layer.
void vField() {
  vec2 c = corner();
  vUV = c;
  gl_Position = vec4(c * 2.0 - 1.0, 0.0, 1.0);
}
#endif

// ---- fragment stage

#ifdef FRAGMENT
layout(location = 0) in vec2 vUV;
layout(location = 1) in vec4 vColour;
layout(location = 2) flat in float vOpacity;
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;

layout(std140, binding = 4) uniform FrameF { Frame f; } frameF;
layout(std140, binding = 4) uniform FieldF { FieldBlock u; } fieldF;
layout(std140, binding = 4) uniform BlurF { vec2 dir; float taps; float centre; } blurF;
layout(std430, binding = 5) readonly buffer BlurTaps { vec2 taps[]; };

layout(binding = 0) uniform sampler2D tex0;
layout(binding = 1) uniform sampler2D tex1;
layout(binding = 2) uniform sampler2D tex2;
layout(binding = 3) uniform sampler2D tex3;
layout(binding = 4) uniform sampler2D tex4;
layout(binding = 5) uniform sampler2D tex5;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

// The LED lattice: the dot whose cell holds a full-size pixel position, its index in the dot
// field and the distance from its centre in pitches.
struct Dot { vec2 index; vec2 centre; float dist; bool inside; };

Dot dotAt(vec2 full, Frame f) {
  vec2 rel = (full - f.orbit) / f.pitch - f.grid.xy;
  vec2 index = floor(rel);
  Dot d;
  d.index = index;
  d.centre = (f.grid.xy + index + 0.5) * f.pitch + f.orbit;
  d.dist = length(rel - index - 0.5);
  d.inside = all(greaterThanEqual(index, vec2(0.0))) && all(lessThan(index, f.grid.zw));
  return d;
}

// The round dot's coverage at a distance in pitches: full inside the radius, a soft edge of
// `fine` pixels.
float dotMask(float dist, Frame f) {
  float edge = max(f.fine, 0.5) / max(f.pitch, 1.0);
  return 1.0 - smoothstep(f.tuneF * 0.5 - edge, f.tuneF * 0.5 + edge, dist);
}

// The dot field's texel for a dot index (nearest, zero outside the lattice).
vec4 dotTexel(sampler2D field, Dot d) {
  if (!d.inside || any(greaterThanEqual(ivec2(d.index), textureSize(field, 0)))) return vec4(0.0);
  return texelFetch(field, ivec2(d.index), 0);
}

// The sign's dots rendered as round dots into a half-size glow source.
vec4 dotsAsLights(sampler2D field, vec2 halfPixel, Frame f) {
  Dot d = dotAt(halfPixel * 2.0, f);
  return dotTexel(field, d) * dotMask(d.dist, f);
}

void fQuad() { out0 = texture(tex0, vUV) * vOpacity; }

void fSprite() { out0 = texture(tex0, vUV) * vColour; }

// The effects' field pictures by kind (defined in effects_*.glsl, ahead of this file).
vec4 fieldColour(vec2 p, FieldBlock u) {
  if (u.kind == 1) return fieldStage(p, u.size, u.v0, u.v1, u.c0.rgb, u.c1.rgb, u.c2.rgb, u.c3.rgb);
  if (u.kind == 2) return fieldAurora(p, u.size, u.v0.x);
  if (u.kind == 3) return skyGradient(p, u.size, u.v0, u.v1, u.c0, u.c1, u.c2, u.c3, u.c4);
  if (u.kind == 4) return snowHaze(p, u.size, u.v0, u.c0);
  return vec4(0.0);
}

void fField() {
  FieldBlock u = fieldF.u;
  out0 = fieldColour(vUV * u.size, u);
}

// One texel a dot: the text layer sampled at the dot's centre, with twinkle and night.
void fDotsT() {
  Frame f = frameF.f;
  vec2 index = floor(gl_FragCoord.xy);
  vec2 centre = (f.grid.xy + index + 0.5) * f.pitch + f.orbit;
  vec4 c = texture(tex0, centre / f.size.xy);
  float level = f.pulse;
  if (f.sparkle > 0.5) {
    float phase = hash(index) * 6.2831853;
    float s = pow(0.5 + 0.5 * sin(f.t * 3.0 + phase), 8.0);
    level *= (1.0 - s) / f.sparkleMean;
  }
  float snowCap = f.snow * smoothstep(0.0, 1.0, 1.0 - index.y / max(f.grid.w, 1.0));
  c.rgb = mix(c.rgb, vec3(c.a), snowCap);
  out0 = c * level * f.night;
}

// One texel a dot: the effect layer at the dot's centre, lit by the sky light.
void fDots() {
  Frame f = frameF.f;
  vec2 index = floor(gl_FragCoord.xy);
  vec2 centre = (f.grid.xy + index + 0.5) * f.pitch + f.orbit;
  vec2 uv = centre / f.size.xy;
  vec4 c = texture(tex0, uv) * f.tuneE;
  vec4 sky = texture(tex1, uv);
  c.rgb += sky.rgb * f.lightColor.rgb * f.light.w;
  out0 = c * f.night;
}

void fDownL() {
  Frame f = frameF.f;
  out0 = dotsAsLights(tex0, gl_FragCoord.xy, f);
}

void fDown2() {
  Frame f = frameF.f;
  out0 = dotsAsLights(tex1, gl_FragCoord.xy, f);
  out1 = dotsAsLights(tex0, gl_FragCoord.xy, f);
}

void fSkyDown() { out0 = texture(tex0, vUV); }

// One direction of the separable glow blur: the centre and pairs of bilinear taps.
void fBlur() {
  vec2 texel = 1.0 / vec2(textureSize(tex0, 0));
  vec2 uv = gl_FragCoord.xy * texel;
  vec4 sum = blurF.centre * texture(tex0, uv);
  int n = int(blurF.taps);
  for (int i = 0; i < n; ++i) {
    vec2 d = blurF.dir * taps[i].x * texel;
    sum += taps[i].y * (texture(tex0, uv + d) + texture(tex0, uv - d));
  }
  out0 = sum;
}

// The board: every pixel belongs to one LED; lit dots show the text over the effect (or the
// effect over the text in front), unlit dots glow faintly, the glow is added, and the dither
// breaks up banding before the 8-bit target.
void fCompose() {
  Frame f = frameF.f;
  vec2 full = gl_FragCoord.xy;
  Dot d = dotAt(full, f);
  float mask = d.inside ? dotMask(d.dist, f) : 0.0;
  vec4 fxDot = dotTexel(tex3, d);
  vec4 textDot = dotTexel(tex4, d);
  vec4 top = f.front > 0.5 ? fxDot : textDot;
  vec4 under = f.front > 0.5 ? textDot : fxDot;
  vec4 lit = top + under * (1.0 - top.a);
  vec3 colour = (lit.rgb + vec3(f.unlit * f.night) * (1.0 - lit.a)) * mask;
  vec2 uv = full / f.size.xy;
  vec3 glow = texture(tex1, uv).rgb * f.tuneA + texture(tex2, uv).rgb * f.tuneB * f.tuneG / 4.3 * f.fx;
  colour += glow;
  vec3 noise = texelFetch(tex5, ivec2(mod(full, 64.0)), 0).rgb;
  colour += noise / 255.0;
  out0 = vec4(clamp(colour, 0.0, 1.0), 1.0);
}
#endif

// ---- compute stage

#ifdef COMPUTE
// The small glow blur: one threadgroup blurs a tile of 16 columns by 32 rows of the target,
// first along rows into shared memory (with the rows above and below that the kernel reaches),
// then along columns. Everything outside the source reads as zero.
#ifdef ENTRY_kBlur
layout(local_size_x = 16, local_size_y = 16) in;
#endif
layout(std140, binding = 0) uniform BlurC { float radius; float unused; float taps; float centre; } blurC;
layout(std430, binding = 2) readonly buffer BlurWeights { float weights[]; };
layout(std140, binding = 3) uniform BlurOrigin { ivec2 origin; } blurOrigin;
layout(binding = 0) uniform sampler2D source;
layout(binding = 1) writeonly uniform image2D target;

const int TILE_W = 16;
const int TILE_H = 32;
const int MAX_R = 12;
shared vec4 rows[TILE_W * (TILE_H + 2 * MAX_R)];

vec4 sourceAt(ivec2 p, ivec2 size) {
  if (any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, size))) return vec4(0.0);
  return texelFetch(source, p, 0);
}

void kBlur() {
  ivec2 size = textureSize(source, 0);
  int r = min(int(blurC.radius), MAX_R);
  ivec2 tile = (ivec2(gl_WorkGroupID.xy) + blurOrigin.origin) * ivec2(TILE_W, TILE_H);
  ivec2 local = ivec2(gl_LocalInvocationID.xy);
  int rowsNeeded = TILE_H + 2 * r;
  for (int row = local.y; row < rowsNeeded; row += 16) {
    ivec2 p = ivec2(tile.x + local.x, tile.y - r + row);
    vec4 sum = weights[0] * sourceAt(p, size);
    for (int k = 1; k <= r; ++k)
      sum += weights[k] * (sourceAt(p + ivec2(k, 0), size) + sourceAt(p - ivec2(k, 0), size));
    rows[row * TILE_W + local.x] = sum;
  }
  barrier();
  ivec2 out_size = imageSize(target);
  for (int part = 0; part < 2; ++part) {
    int y = local.y + part * 16;
    ivec2 p = ivec2(tile.x + local.x, tile.y + y);
    if (any(greaterThanEqual(p, out_size))) continue;
    vec4 sum = weights[0] * rows[(y + r) * TILE_W + local.x];
    for (int k = 1; k <= r; ++k)
      sum += weights[k] * (rows[(y + r + k) * TILE_W + local.x] + rows[(y + r - k) * TILE_W + local.x]);
    imageStore(target, p, sum);
  }
}
#endif

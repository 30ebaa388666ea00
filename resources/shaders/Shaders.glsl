// The renderer's shaders: the text quads, the effect sprites and field, the LED dot fields, the
// glow's downsample and blur, the sky light and the final composition of the board.
//
// Conventions of the GPU layer: code of each stage sits inside VERTEX, FRAGMENT or COMPUTE;
// an entry is a plain function; vertex data i is binding i, fragment data i is binding 4 + i,
// the target's size is binding 3; fragment texture i is unit i, texture and image alike. Row 0
// is the top of every texture and gl_FragCoord.y counts rows from the top, so a position p in
// target pixels (y down) is at clip p / size * 2 - 1. The passes over a whole target read their
// pixel from vPixel rather than gl_FragCoord, whose rows software GL turns through a uniform
// read again for every pixel.
// Colours are sRGB-encoded values, premultiplied; nothing converts them.
//
// The board is a hexagonal lattice of round LEDs: dots dx = 1.075 pitches apart along a row,
// rows dy = 0.866 dx apart, every odd row shifted by half a dot. Dot (i, j) of the lattice (i, j
// whole numbers, 0 at the view's centre) sits at centre + orbit + ((i + odd(j) / 2) dx, j dy).
// The dot fields hold one texel a dot for the lattice's columns and rows, texel (c, r) being
// dot (grid.x + c, grid.y + r).
//
// The bundle's Shaders resource is this file preceded by the effects' field pictures
// (effects_*.glsl), which fField calls.

// ---- blocks shared by the stages

// The frame block, 176 bytes (FrameU in the renderer).
struct Frame {
  vec4 size;        // full width, height; half width, height (pixels)
  vec2 orbit;       // orbit offset, pixels
  float pitch;      // LED dot pitch, pixels
  float unlit;      // brightness of unlit dots
  float t;          // engine seconds
  float motion;     // text motion offset, pixels
  float sparkle;    // 1 when the text sparkles
  float pulse;      // pulse brightness
  float tuneA;      // gain of the text glow
  float tuneB;      // gain of the effect glow
  float night;      // night dimming, 1 = none
  float front;      // 1 when the effect draws in front of the text
  float fx;         // 1 when an effect is drawn
  float tuneC;      // strength of a lit dot's own halo
  float tuneD;      // fall-off of that halo
  float sparkleMean;
  float fine;       // width of the dot's soft edge, pixels
  float tuneE;      // brightness of effect dots
  float snow;       // snow cap on the text
  float shift;      // how far the text layer is read moved along x, pixels
  vec4 light;       // sky light: x, y, radius (pixels), strength
  vec4 lightColor;
  vec4 grid;        // first column, first row, columns, rows
  vec4 bloomBox;    // text glow region, pixels
  float tuneF;      // dot diameter as a part of the dot spacing
  float band;       // figure band y, pixels
  float tuneG;      // 4.3 with an effect, else 0
  float layer;      // the text layer's left edge, pixels (it reaches as far past the right)
};

struct Quad {
  vec4 dst;         // x, y, width, height in target pixels, y down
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
  float margin;     // how far the points' clip space reaches past the target, target pixels
  vec2 atlas;       // atlas size, pixels
  float first;      // the instance the draw's first quad shows
  float pad2;
};

struct FieldBlock {
  int kind;         // 1 beams, 2 aurora, 3 sky gradient, 4 snow haze
  int pad;
  vec2 size;        // canvas size in effect pixels
  vec4 v0, v1;
  vec4 c0, c1, c2, c3, c4;
};

// The glow worked out on the lattice (GlowU in the renderer).
struct GlowBlock {
  float reach;      // full-size pixels
  float inv2s2;     // 1 / (2 sigma²), full-size pixels
  float dots;       // dots of a row within reach of a point
  float rows;       // rows within reach of a point
  float norm;       // gain of the row sums in the glow
  float store;      // scale of the row sums as stored
  float dotShrink;  // how the weight's ratio from one dot, or row, to the next shrinks
  float rowShrink;
  vec2 step;        // the lattice's spacing (latticeStep), worked out once a frame
};

// What the board's composition works out once a frame (ComposeU in the renderer).
struct ComposeBlock {
  vec2 step;        // lattice spacing, pixels
  vec2 inverse;     // its inverse
  vec2 centre;      // dot (0, 0), pixels
  float radius;     // dot radius, pixels
  float rim;        // 0.5 / the soft rim's width
  float bump;       // fall-off of a lit dot's own halo, per spacing squared
  float halo;       // strength of that halo
  float hot;        // 1 / the radius the white centre spreads over
  float unlit;      // unlit level, night dimming included
  float light;      // sky light: strength, halved and dimmed
  float reach;      // 1 / its radius
  float glow;       // gain of the glow texel read
  float pad;
};
struct Instance {
  vec4 xf;          // scale·cos, scale·sin, x, y (effect units)
  vec4 col;         // tint, straight alpha
  vec4 cell;        // atlas cell x, y, width, height
};

// ---- vertex stage

#ifdef VERTEX
// Every vertex is placed at w = 1, so the inputs are interpolated straight across the target:
// the values perspective would give, without software GL's division for every pixel. A sprite's
// colour is its instance's at every corner, so it is handed on flat.
layout(location = 0) noperspective out vec2 vUV;
layout(location = 1) flat out vec4 vColour;
layout(location = 2) flat out float vOpacity;
layout(location = 3) noperspective out vec2 vPixel;
layout(location = 4) flat out vec4 vCell;
layout(std140, binding = 3) uniform Target { vec2 size; } target;

layout(std140, binding = 0) uniform QuadV { Quad q; } quadV;
layout(std140, binding = 1) uniform FrameV1 { Frame f; } frameV1;
layout(std430, binding = 0) readonly buffer Instances { Instance inst[]; };
layout(std140, binding = 0) uniform FieldV { FieldBlock u; } fieldV;
layout(std140, binding = 1) uniform SpriteV { SpriteBlock s; } spriteV;
layout(std140, binding = 2) uniform FrameV2 { Frame f; } frameV2;

vec2 corner() { return vec2(gl_VertexID & 1, gl_VertexID >> 1); }
vec4 clipOf(vec2 p, vec2 size) { return vec4(p / size * 2.0 - 1.0, 0.0, 1.0); }

// The blocks of the passes over whole targets, read here and handed on as flat inputs: in the
// fragment stage software GL reads each member of a uniform block once a pixel, a flat input
// once a block of pixels.
layout(std140, binding = 4) uniform FrameP { Frame f; } frameP;
layout(std140, binding = 4) uniform FieldP { FieldBlock u; } fieldP;
layout(std140, binding = 5) uniform GlowP { GlowBlock g; } glowP;
layout(std140, binding = 5) uniform ComposeP { ComposeBlock c; } composeP;
flat out Frame passFrame;
flat out FieldBlock passField;
flat out GlowBlock passGlow;
flat out ComposeBlock passCompose;

// One triangle covering the target; vUV runs 0…1 over it, row 0 at the top, and vPixel is the
// fragment's pixel centre in target pixels (what gl_FragCoord.xy holds).
void vFull() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUV = p;
  vPixel = p * target.size;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}

// The same with the frame block (fragment bytes 0) handed on; with the glow's or the
// composition's block (fragment bytes 1) as well.
void vFullFrame() {
  vFull();
  passFrame = frameP.f;
}

void vFullGlow() {
  vFullFrame();
  passGlow = glowP.g;
}

void vFullCompose() {
  vFullFrame();
  passCompose = composeP.c;
}

// A text tile quad, placed in full-size pixels, in the text layer: half size, reaching from
// f.layer to the view's width less f.layer along x.
void vQuad() {
  Quad q = quadV.q;
  Frame f = frameV1.f;
  vec2 c = corner();
  vec2 p = q.dst.xy + c * q.dst.zw;
  float u = q.flip > 0.5 ? 1.0 - c.x : c.x;
  vUV = q.src.xy + vec2(u, c.y) * q.src.zw;
  vOpacity = q.opacity;
  vCell = q.dst;  // read only for LAYER_INPUTS
  gl_Position = clipOf(p - vec2(f.layer, 0.0), vec2(f.size.x - 2.0 * f.layer, f.size.y));
}

// An effect instance: its kind's atlas cell turned and scaled by xf, in effect units, placed
// in points (mirrored when asked), moved by the orbit, shrunk toward the centre for an effect
// in front of the text, and drawn into the half-size effect layer. HIDE puts it off screen. A
// draw's quads show the instances from the block's first on.
void vSprite() {
  Instance i = inst[gl_InstanceID + int(spriteV.s.first)];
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
  bool hidden = all(equal(i.xf, vec4(0.0))) || i.col.a <= 0.0;
  vUV = (i.cell.xy + c * i.cell.zw) / s.atlas;
  vColour = vec4(i.col.rgb, 1.0) * i.col.a;
  gl_Position = hidden ? vec4(2.0, 2.0, 2.0, 1.0) : clipOf(full, f.size.xy);
}

// An unturned instance with a square cell drawn as one point: the square vSprite draws, around
// the same centre, and the same atlas point at each pixel (vCell: the atlas point at the
// square's top left, then the step across it, leftward when mirrored). Clip space spans the
// target grown by the block's margin on every side.
void vSpriteDot() {
  Instance i = inst[gl_VertexID];
  SpriteBlock s = spriteV.s;
  Frame f = frameV2.f;
  vec2 side = i.xf.x * i.cell.zw;
  vec2 points = (i.xf.zw + 0.5 * side) * s.unit.x;
  if (s.flip > 0.5) points.x = s.width - points.x;
  points += s.orbit;
  vec2 full = points * s.unit.y;
  vec2 centre = f.size.xy * 0.5;
  full = centre + (full - centre) * s.frontScale;
  vec2 pixel = full / f.size.xy * target.size;
  gl_PointSize = side.x * s.unit.x * s.unit.y * s.frontScale / f.size.x * target.size.x;
  bool hidden = all(equal(i.xf, vec4(0.0))) || i.col.a <= 0.0;
  vec4 cell = i.cell / s.atlas.xyxy;
  vCell = s.flip > 0.5 ? vec4(cell.x + cell.z, cell.y, -cell.z, cell.w) : cell;
  vColour = vec4(i.col.rgb, 1.0) * i.col.a;
  vec2 clip = (pixel + s.margin) / (target.size + 2.0 * s.margin) * 2.0 - 1.0;
  gl_Position = hidden ? vec4(2.0, 2.0, 2.0, 1.0) : vec4(clip, 0.0, 1.0);
}

// The field pass: a strip of four vertices covering the effect layer; vUV is the canvas point
// in effect pixels that each corner shows, mirrored and moved by the orbit like the sprites.
// The field's block (fragment bytes 0) is handed on.
void vField() {
  passField = fieldP.u;
  SpriteBlock s = spriteV.s;
  Frame f = frameV2.f;
  vec2 c = corner();
  vec2 points = c * f.size.xy / s.unit.y - s.orbit;
  if (s.flip > 0.5) points.x = s.width - points.x;
  vUV = points / s.unit.x;
  gl_Position = vec4(c * 2.0 - 1.0, 0.0, 1.0);
}
#endif

// ---- fragment stage

#ifdef FRAGMENT
layout(location = 0) noperspective in vec2 vUV;
layout(location = 1) flat in vec4 vColour;
layout(location = 2) flat in float vOpacity;
layout(location = 3) noperspective in vec2 vPixel;
layout(location = 4) flat in vec4 vCell;
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;
layout(location = 2) out vec4 out2;
// Software GL builds the code that sets up a triangle's inputs once for each list of fragment
// inputs it meets in a context (a few milliseconds each, and never kept on disk): how many flat
// components, then how many interpolated ones, as the linker packs those the shader reads. So the
// passes of one kind read as many and share that code: the passes over whole targets and the fields
// that read few (snow, aurora) read PASS_INPUTS flat components and two interpolated ones
// (vPixel.xy, or the fields' vUV.xy), the quads and the sprites LAYER_INPUTS flat components and
// vUV.xy. What an entry does not need it reads into `unread`, an output that no pass attaches (a
// pass has at most MAX_COLOR_ATTACHMENTS, three): it draws nothing, and the shader's build drops
// what only it reads, so it costs nothing a pixel.
// PASS_INPUTS is 21 (what fComposeSky reads); the other fields read more. LAYER_INPUTS is 4 (a
// sprite's colour), so that the many small triangles of the sprites carry no more inputs than they
// use. (Mesa prints each linked shader's inputs, as packed, with MESA_GLSL=dump and its shader
// cache off.)
layout(location = 3) out vec4 unread;

// The blocks handed on by the vertex stage (vFullFrame, vFullGlow, vFullCompose, vField).
flat in Frame passFrame;
flat in FieldBlock passField;
flat in GlowBlock passGlow;
flat in ComposeBlock passCompose;

// Members of the frame block that no pass reads, read by the passes over whole targets for
// PASS_INPUTS.
vec4 spareInputs(Frame f) { return vec4(f.unlit, f.motion, f.tuneC, f.tuneD); }

layout(std140, binding = 4) uniform BlurF { vec2 dir; float taps; float centre; } blurF;
layout(std430, binding = 5) readonly buffer BlurTaps { vec2 taps[]; };

layout(binding = 0) uniform sampler2D tex0;
layout(binding = 1) uniform sampler2D tex1;
layout(binding = 2) uniform sampler2D tex2;
layout(binding = 3) uniform sampler2D tex3;
layout(binding = 4) uniform sampler2D tex4;
layout(binding = 5) uniform sampler2D tex5;
// The same read as images, where a pass knows the texture's format.
layout(binding = 0, rgba8) readonly uniform image2D image0;
layout(binding = 1, rgba8) readonly uniform image2D image1;
layout(binding = 2, rgba16f) readonly uniform image2D image2;
layout(binding = 4, rgba16f) readonly uniform image2D image4;
// Dot fields as fragment textures 0 and 1 (each holds the lattice's columns and rows exactly, so
// a dot off the lattice reads as nothing).
layout(binding = 0, rgba16f) readonly uniform image2D field0;
layout(binding = 1, rgba16f) readonly uniform image2D field1;
layout(binding = 5, rgba32f) readonly uniform image2D image5;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

// The spacing of the lattice in pixels: across a row, and between rows (a whole number of
// pixels when the spacing across is one, so rows never beat against the pixel grid).
vec2 latticeStep(Frame f) {
  float dx = f.pitch * 1.075;
  float dy = 0.866 * dx;
  if (abs(dx - floor(dx + 0.5)) <= 0.01) dy = floor(dy + 0.5);
  return vec2(dx, dy);
}

float odd(float j) { return j - 2.0 * floor(j * 0.5); }

// The centre of dot (i, j), full-size pixels.
vec2 dotCentre(vec2 ij, Frame f, vec2 st) {
  return f.size.xy * 0.5 + f.orbit + vec2((ij.x + 0.5 * odd(ij.y)) * st.x, ij.y * st.y);
}

// The dot nearest to a full-size pixel position and the distance to its centre. A point lies
// between two rows, and its nearest dot is in one of them.
struct Dot { vec2 ij; float dist; };

// The same for a position relative to the lattice's dot (0, 0), with the spacing's inverse.
Dot nearestDotTo(vec2 rel, vec2 st, vec2 inv) {
  // The lattice is two rectangular grids of dots two rows apart: the even rows, and the odd rows
  // half a dot along. The nearest dot is the nearer of the two grids' nearest (on a tie, the one
  // in the upper row).
  vec2 period = vec2(st.x, 2.0 * st.y), perInv = vec2(inv.x, 0.5 * inv.y);
  vec2 evenNear = floor(rel * perInv + 0.5);
  vec2 relOdd = rel - vec2(0.5 * st.x, st.y);
  vec2 oddNear = floor(relOdd * perInv + 0.5);
  vec2 a = rel - evenNear * period, b = relOdd - oddNear * period;
  float da = dot(a, a), db = dot(b, b);
  float jEven = 2.0 * evenNear.y, jOdd = 2.0 * oddNear.y + 1.0;
  Dot d;
  d.ij = da < db || (da == db && jEven < jOdd) ? vec2(evenNear.x, jEven) : vec2(oddNear.x, jOdd);
  d.dist = sqrt(min(da, db));
  return d;
}

Dot nearestDot(vec2 p, Frame f, vec2 st) { return nearestDotTo(p - f.size.xy * 0.5 - f.orbit, st, 1.0 / st); }

// The dot field's texel of dot (i, j); transparent outside the lattice.
vec4 fieldTexel(sampler2D field, vec2 ij, Frame f) {
  // The fields always hold the lattice's columns and rows, so the lattice is the bound.
  ivec2 c = ivec2(ij - f.grid.xy);
  if (any(lessThan(c, ivec2(0))) || any(greaterThanEqual(c, ivec2(f.grid.zw)))) return vec4(0.0);
  return texelFetch(field, c, 0);
}

// How much of a round dot covers a pixel at `dist` from its centre: full inside, a soft
// anti-aliased rim `fine` pixels wide.
float dotCore(float dist, Frame f, vec2 st) {
  float r = 0.5 * f.tuneF * st.x;
  float rim = max(f.fine, 0.5);
  return clamp((r + rim - dist) * (0.5 / rim), 0.0, 1.0);
}

bool inBox(vec2 p, vec4 box) { return all(greaterThanEqual(p, box.xy)) && all(lessThanEqual(p, box.zw)); }

void fQuad() {
  out0 = texture(tex0, vUV) * vOpacity;
  unread = vec4(vCell.xyz, 0.0);
}

void fSprite() { out0 = texture(tex0, vUV) * vColour; }

void fSpriteDot() { out0 = texture(tex0, vCell.xy + gl_PointCoord * vCell.zw) * vColour; }

// The effects' field pictures by kind (defined in effects_*.glsl, ahead of this file).
vec4 fieldBeams(vec2 p, FieldBlock u) { return fieldStage(p, u.size, u.v0, u.v1, u.c0.rgb, u.c1.rgb, u.c2.rgb, u.c3.rgb); }
vec4 fieldAuroraOf(vec2 p, FieldBlock u) { return fieldAurora(p, u.size, u.v0.x); }
vec4 fieldSky(vec2 p, FieldBlock u) { return skyGradient(p, u.size, u.v0, u.v1, u.c0, u.c1, u.c2, u.c3, u.c4); }
vec4 fieldSnow(vec2 p, FieldBlock u) { return snowHaze(p, u.size, u.v0, u.c0); }

vec4 fieldColour(vec2 p, FieldBlock u) {
  if (u.kind == 1) return fieldBeams(p, u);
  if (u.kind == 2) return fieldAuroraOf(p, u);
  if (u.kind == 3) return fieldSky(p, u);
  if (u.kind == 4) return fieldSnow(p, u);
  return vec4(0.0);
}

void fField() { out0 = fieldColour(vUV, passField); }

// Each kind's picture on its own: software GL runs every branch of a shader, so the pass of a
// field reads only its own picture.
void fFieldBeams() { out0 = fieldBeams(vUV, passField); }
// The snow's and the aurora's fields read PASS_INPUTS of their block.
void fFieldAurora() {
  FieldBlock u = passField;
  out0 = fieldAuroraOf(vUV, u);
  unread = vec4(u.size.x, u.v0.yzw) + u.v1 + u.c0 + vec4(u.c1.xyz, 0.0) + u.c2;
}
void fFieldSky() { out0 = fieldSky(vUV, passField); }
void fFieldSnow() {
  FieldBlock u = passField;
  out0 = fieldSnow(vUV, u);
  unread = vec4(vUV.x, u.size.x, u.v0.yz) + vec4(u.v0.w, u.c1.xyz) + u.v1 + u.c2;
}

// One texel a dot: the text layer at the dot's centre, with the twinkle, the snow cap (a lit
// dot under an unlit one turns white) and the night dimming. The plain passes (fDotsTPlain,
// fDotsT2Plain, fDotsT2PlainLit) are for text that neither sparkles nor carries snow: software
// GL runs every branch of a shader, so they leave out what they would not show.
#if defined(ENTRY_fDotsTPlain) || defined(ENTRY_fDotsT2Plain) || defined(ENTRY_fDotsT2PlainLit)
#define PLAIN_TEXT_DOTS
#endif
vec4 textDot(Frame f) {
  vec2 st = latticeStep(f);
  vec2 ij = floor(vPixel.xy) + f.grid.xy;
  // The dot's centre in the text layer, which holds the text moved f.shift less than it shows.
  vec2 layer = vec2(f.size.x - 2.0 * f.layer, f.size.y);
  vec2 centre = dotCentre(ij, f, st) - vec2(f.shift + f.layer, 0.0);
  vec4 c = texture(tex0, centre / layer);
  if (c.a <= 0.002) return vec4(0.0);
  float level = f.pulse;
#ifndef PLAIN_TEXT_DOTS
  if (f.sparkle > 0.5) {
    float phase = hash(ij) * 6.2831853;
    float rate = 2.0 + 3.0 * hash(ij + 17.0);
    float s = pow(0.5 + 0.5 * sin(f.t * rate + phase), 8.0);
    level *= (1.0 - s) / f.sparkleMean;
  }
  if (f.snow > 0.0) {
    float above = texture(tex0, (centre - vec2(0.0, st.y)) / layer).a;
    float cap = f.snow * clamp(c.a - above, 0.0, 1.0);
    c.rgb = mix(c.rgb, vec3(c.a), cap);
  }
#endif
  return c * level * f.night;
}

// The members that only some passes of the dots read, read by the others for PASS_INPUTS: the
// sparkle's and the snow cap's, and the effect dots'.
vec4 sparkleInputs(Frame f) { return vec4(f.t, f.sparkle, f.sparkleMean, f.snow); }
vec4 effectDotInputs(Frame f) { return vec4(f.tuneE, f.front, 0.0, 0.0); }

void fDotsT() {
  out0 = textDot(passFrame);
  unread = effectDotInputs(passFrame) + spareInputs(passFrame);
}
void fDotsTPlain() {
  out0 = textDot(passFrame);
  unread = effectDotInputs(passFrame) + sparkleInputs(passFrame) + spareInputs(passFrame);
}

// One texel a dot: the effect layer (tex1) at the dot's centre, lit by the blurred sky light
// (tex2) in the passes of an effect that has one (fDotsT2Lit, fDotsT2PlainLit).
#if defined(ENTRY_fDotsT2Lit) || defined(ENTRY_fDotsT2PlainLit)
#define SKY_LIT_DOTS
#endif
vec4 effectDot(Frame f) {
  vec2 ij = floor(vPixel.xy) + f.grid.xy;
  vec2 uv = dotCentre(ij, f, latticeStep(f)) / f.size.xy;
  vec4 c = texture(tex1, uv) * f.tuneE;
#ifdef SKY_LIT_DOTS
  c.rgb += texture(tex2, uv).rgb * 0.35;
#endif
  return c * f.night;
}

// With an effect, one pass for all three dot fields: the text dots (out0), the effect dots
// (out2), and the lit dots of the board (out1) — the text over the effect's dots, or the effect
// over the text when it is drawn in front — so that the board reads one texel a dot.
void fDotsT2() {
  Frame f = passFrame;
  vec4 text = textDot(f);
  vec4 fx = effectDot(f);
  out0 = text;
  out1 = f.front > 0.5 ? fx + text * (1.0 - fx.a) : text + fx * (1.0 - text.a);
  out2 = fx;
  unread = spareInputs(f);
}
void fDotsT2Plain() {
  fDotsT2();
  unread = sparkleInputs(passFrame) + spareInputs(passFrame);
}
void fDotsT2Lit() { fDotsT2(); }
void fDotsT2PlainLit() { fDotsT2Plain(); }

// The lit dots drawn round, at half size: the glow's source.
vec4 dotsAsLights(sampler2D field, vec2 full, Frame f, vec2 st) {
  Dot d = nearestDot(full, f, st);
  float core = dotCore(d.dist, f, st);
  if (core <= 0.0) return vec4(0.0);
  return fieldTexel(field, d.ij, f) * core;
}

// The downsampled lights read the dots' level and dimming for PASS_INPUTS.
vec4 downInputs(Frame f) { return vec4(f.pulse, f.night, 0.0, 0.0); }

// Text only: nothing is blurred outside the glow box, so nothing is drawn there either.
void fDownL() {
  Frame f = passFrame;
  unread = downInputs(f) + spareInputs(f);
  vec2 full = vPixel.xy * 2.0;
  if (!inBox(full, f.bloomBox)) {
    out0 = vec4(0.0);
    return;
  }
  out0 = dotsAsLights(tex0, full, f, latticeStep(f));
}

void fDown2() {
  Frame f = passFrame;
  unread = downInputs(f) + spareInputs(f);
  vec2 st = latticeStep(f);
  vec2 full = vPixel.xy * 2.0;
  Dot d = nearestDot(full, f, st);
  float core = dotCore(d.dist, f, st);
  if (core <= 0.0) {
    out0 = vec4(0.0);
    out1 = vec4(0.0);
    return;
  }
  out0 = inBox(full, f.bloomBox) ? fieldTexel(tex1, d.ij, f) * core : vec4(0.0);
  out1 = fieldTexel(tex0, d.ij, f) * core;
}

// The glow worked out on the lattice. A lit dot drawn round and blurred is, to the eye, a
// Gaussian centred on the dot: its width is the blur's widened by the dot's own, its weight the
// dot's area. A sum of such Gaussians is separable on the lattice, and the lattice is small: the
// dots of each row are summed along the row into a row sum (one texel per half-size column and
// lattice row), and the glow at a half-size pixel is the row sums of the few rows within reach,
// weighted by their distance. Each pixel reads a handful of texels where a blur reads dozens.

// The most dots of a row, and rows, that a point reads (GLOW_READS in the renderer, which takes
// the blurred glows for a lattice whose glow reaches more): a loop of a fixed length, which
// software GL unrolls, where a loop to a block's count is run with its lanes masked.
const int GLOW_READS = 3;

// Row sum texel (x, r): lattice row grid.y + r along half-size column x, of the dot field in
// fragment texture 1 when `second`, else 0.
vec4 rowSum(bool second, Frame f, GlowBlock g) {
  vec2 st = g.step;
  float j = floor(vPixel.y) + f.grid.y;
  float shift = 0.5 * odd(j);
  float rel = vPixel.x * 2.0 - f.size.x * 0.5 - f.orbit.x;
  float i0 = ceil((rel - g.reach) / st.x - shift);
  // The Gaussian weights of the dots along the row, one exponential for the first and one for
  // their ratio, which shrinks by a constant factor from dot to dot.
  float d0 = rel - (i0 + shift) * st.x;
  float weight = exp(-d0 * d0 * g.inv2s2);
  float ratio = exp((2.0 * d0 - st.x) * st.x * g.inv2s2);
  vec4 sum = vec4(0.0);
  for (int k = 0; k < GLOW_READS; ++k) {
    float i = i0 + float(k);
    // Only dots on the view glow, as nothing beyond its edge is drawn to be blurred.
    float x = f.size.x * 0.5 + f.orbit.x + (i + shift) * st.x;
    float shown = float(k) < g.dots && x >= 0.0 && x <= f.size.x ? 1.0 : 0.0;
    ivec2 c = ivec2(vec2(i, j) - f.grid.xy);
    sum += (shown * weight) * (second ? imageLoad(field1, c) : imageLoad(field0, c));
    weight *= ratio;
    ratio *= g.dotShrink;
  }
  return sum * g.store;
}

// The row sums and the glow each read what the other does, for PASS_INPUTS: the glow's members
// along y, and the row sums' along x.
vec4 glowInputs(Frame f, GlowBlock g) {
  return vec4(f.size.y, f.orbit.y, f.grid.w, g.step.y) + vec4(g.rows, g.norm, g.rowShrink, 0.0);
}

vec4 rowInputs(Frame f, GlowBlock g) {
  return vec4(f.size.x, f.orbit.x, f.grid.x, g.step.x) + vec4(g.dots, g.store, g.dotShrink, 0.0);
}

void fRows() {
  out0 = rowSum(false, passFrame, passGlow);
  unread = glowInputs(passFrame, passGlow) + spareInputs(passFrame);
}

void fRows2() {
  Frame f = passFrame;
  GlowBlock g = passGlow;
  out0 = rowSum(true, f, g);
  out1 = rowSum(false, f, g);
  unread = glowInputs(f, g) + spareInputs(f);
}

// The effect's row sums alone, where the text's are not read (they are left at nothing).
void fRows2Fx() {
  out0 = vec4(0.0);
  out1 = rowSum(false, passFrame, passGlow);
  unread = glowInputs(passFrame, passGlow) + spareInputs(passFrame);
}

// The glow at a half-size pixel from the row sums in tex0; with `both`, the text's as well from
// those in tex1 (`second`), which lie on the same lattice rows and take the same weights.
vec4 glowFromRows(bool both, out vec4 second) {
  Frame f = passFrame;
  GlowBlock g = passGlow;
  vec2 st = g.step;
  float rel = vPixel.y * 2.0 - f.size.y * 0.5 - f.orbit.y;
  float j0 = ceil((rel - g.reach) / st.y);
  int x = int(vPixel.x);
  // The rows' Gaussian weights, as the dots' in rowSum.
  float d0 = rel - j0 * st.y;
  float w = exp(-d0 * d0 * g.inv2s2);
  float ratio = exp((2.0 * d0 - st.y) * st.y * g.inv2s2);
  vec4 sum = vec4(0.0);
  second = vec4(0.0);
  for (int k = 0; k < GLOW_READS; ++k) {
    float j = j0 + float(k);
    float r = j - f.grid.y;
    // Rows outside the lattice or off the view add nothing; their read stays inside the sums.
    float y = f.size.y * 0.5 + f.orbit.y + j * st.y;
    float inside = float(k) < g.rows && r >= 0.0 && r < f.grid.w && y >= 0.0 && y <= f.size.y ? 1.0 : 0.0;
    ivec2 at = ivec2(x, int(clamp(r, 0.0, f.grid.w - 1.0)));
    float weight = inside * w;
    w *= ratio;
    ratio *= g.rowShrink;
    sum += weight * imageLoad(image0, at);
    if (both) second += weight * imageLoad(image1, at);
  }
  second *= g.norm;
  return sum * g.norm;
}

void fGlow() {
  vec4 none;
  out0 = glowFromRows(false, none);
  unread = rowInputs(passFrame, passGlow) + spareInputs(passFrame);
}

// The board's whole glow: the effect glow and, inside its box, the text's, each at its gain, so
// that the board reads one glow texel. The text glow is bounded as its own 8-bit target bounds it.
vec4 wholeGlow(vec3 effect, vec3 text, Frame f) {
  float inside = inBox(vPixel.xy * 2.0, f.bloomBox) ? 1.0 : 0.0;
  return vec4(effect * (f.tuneB * f.tuneG / 4.3) + clamp(text, 0.0, 1.0) * (inside * f.tuneA), 1.0);
}

// Straight from the row sums, the effect's in tex0 and the text's in tex1, where the text glow
// may be lit; fGlowWholeFx, without the text's, everywhere else. Neither glow is kept on its own,
// which would cost a write and a read of it more.
void fGlowWhole() {
  vec4 text;
  vec4 effect = glowFromRows(true, text);
  out0 = wholeGlow(effect.rgb, text.rgb, passFrame);
  unread = spareInputs(passFrame);
}

// It reads the text glow's box and gain as fGlowWhole does, for PASS_INPUTS.
void fGlowWholeFx() {
  vec4 none;
  Frame f = passFrame;
  out0 = wholeGlow(glowFromRows(false, none).rgb, vec3(0.0), f);
  unread = f.bloomBox + vec4(f.tuneA) + spareInputs(f);
}

// The same from glows already blurred: the effect's in tex0, the text's in tex1.
void fWhole() {
  ivec2 p = ivec2(vPixel.xy);
  Frame f = passFrame;
  out0 = wholeGlow(imageLoad(image0, p).rgb, imageLoad(image1, p).rgb, f);
  unread = f.size + f.grid + vec4(f.orbit, 0.0, 0.0) + spareInputs(f);  // for PASS_INPUTS
}

// A 32nd of the effect layer for the sky light: four bilinear taps spread over the block of
// effect pixels one output pixel covers.
void fSkyDown() {
  vec2 spread = 4.0 / vec2(textureSize(tex0, 0));
  vec2 uv = vUV;
  out0 = 0.25 * (texture(tex0, uv + vec2(-spread.x, -spread.y)) + texture(tex0, uv + vec2(spread.x, -spread.y)) +
                 texture(tex0, uv + vec2(-spread.x, spread.y)) + texture(tex0, uv + vec2(spread.x, spread.y)));
}

// One direction of the separable glow blur: the centre and pairs of merged bilinear taps, over
// the pass's region only (other pixels are left as they are); outside the source reads as zero.
layout(std140, binding = 6) uniform BlurRegion { vec4 box; } blurRegion;

vec4 blurSample(vec2 uv) {
  vec4 c = texture(tex0, uv);
  return all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0))) ? c : vec4(0.0);
}

void fBlur() {
  vec2 p = vPixel.xy;
  vec4 box = blurRegion.box;
  if (any(lessThan(p, box.xy)) || any(greaterThan(p, box.zw))) discard;
  vec2 texel = 1.0 / vec2(textureSize(tex0, 0));
  vec2 uv = p * texel;
  vec4 sum = blurF.centre * texture(tex0, uv);
  int n = int(blurF.taps);
  for (int i = 0; i < n; ++i) {
    vec2 d = blurF.dir * taps[i].x * texel;
    sum += taps[i].y * (blurSample(uv + d) + blurSample(uv - d));
  }
  out0 = sum;
}


// The board. Every pixel belongs to its nearest LED: a round dot with a soft rim and a faint
// halo of its own, dark gaps between the dots. Lit dots show the board's lit field (tex4: the
// text and effect dots together); unlit dots glow at the unlit level, lit by the sky's light
// source (in the sky's variant); the glow is added — with an effect the board's whole glow
// (tex2), else the text glow inside its box (tex1); the dither breaks up banding before the
// 8-bit target.
void fCompose() {
  Frame f = passFrame;
  ComposeBlock c = passCompose;
  // The pixel's centre exactly: the position handed on is off by a little that depends on where
  // the target's rows start, and a frame drawn band by band must draw each pixel as a whole
  // frame does.
  vec2 full = floor(vPixel.xy) + 0.5;
  Dot d = nearestDotTo(full - c.centre, c.step, c.inverse);
  float core = clamp((c.radius - d.dist) * c.rim + 0.5, 0.0, 1.0);
  // A lit dot's own halo: a smooth bump that falls to nothing half a spacing from its centre
  // (close to exp(-tuneD q²) near the dot). Beyond it a pixel is in the dark gap.
  float q = d.dist * c.inverse.x;
  float bump = max(0.0, 1.0 - q * q * c.bump);
  // The lit field holds the lattice's columns and rows, and an image reads nothing outside itself.
  vec4 lit = imageLoad(image4, ivec2(d.ij - f.grid.xy)) * (bump > 0.0 ? 1.0 : 0.0);
  // A lit dot is a little whiter at its centre, as an LED is.
  float hot = core * 0.15 * clamp(1.0 - d.dist * c.hot, 0.0, 1.0);
  vec3 colour = lit.rgb * (core + c.halo * bump * bump) + vec3(lit.a * hot * max(lit.r, max(lit.g, lit.b)));

  vec3 unlit = vec3(c.unlit);
#ifdef ENTRY_fComposeSky
  float k = clamp(1.0 - length(full - f.light.xy) * c.reach, 0.0, 1.0);
  unlit += f.lightColor.rgb * (c.light * k * k);
#endif
  colour += unlit * core * (1.0 - lit.a);

  // The glows are smooth at half size: each full-size pixel reads its own half-size texel.
  ivec2 halfTexel = ivec2(full) >> 1;
#if defined(ENTRY_fComposeFx) || defined(ENTRY_fComposeSky)
  colour += imageLoad(image2, halfTexel).rgb;
#else
  colour += imageLoad(image1, halfTexel).rgb * (inBox(full, f.bloomBox) ? c.glow : 0.0);
#endif

  vec3 noise = imageLoad(image5, ivec2(full) & 63).rgb;
  colour += noise * (1.0 / 255.0);
  // The 8-bit target clamps what it is given to 0…1.
  out0 = vec4(colour, 1.0);
#if !defined(ENTRY_fComposeFx) && !defined(ENTRY_fComposeSky)
  unread = vec4(spareInputs(f).xy, 0.0, 0.0);  // for PASS_INPUTS
#endif
}

// The same with an effect drawn, and with an effect that lights the unlit dots (the sky's light
// source): each reads only what it shows, as software GL runs every branch of a shader.
void fComposeFx() {
  fCompose();
  // What the board without an effect and the sky's read, for PASS_INPUTS.
  ComposeBlock c = passCompose;
  unread = vec4(c.light, c.reach, c.glow, 0.0) + spareInputs(passFrame);
}
void fComposeSky() { fCompose(); }
#endif

// ---- compute stage

#ifdef COMPUTE
// The small glow blur, one direction a dispatch (rows, then columns): each threadgroup covers
// a tile of 16 columns by 32 rows of the target, each thread two pixels of a column. No shared
// memory and no barrier, which software GL runs far faster than a cooperative tile.
#ifdef ENTRY_kBlur
layout(local_size_x = 16, local_size_y = 16) in;
#endif
layout(std140, binding = 0) uniform BlurC { float radius; float vertical; float taps; float centre; } blurC;
layout(std430, binding = 2) readonly buffer BlurWeightsC { float weightsC[]; };
layout(std140, binding = 3) uniform BlurOrigin { ivec2 origin; } blurOrigin;
layout(binding = 0) uniform sampler2D source;
layout(binding = 1) writeonly uniform image2D target;

void kBlur() {
  ivec2 size = imageSize(target);
  ivec2 bounds = textureSize(source, 0);
  ivec2 dir = blurC.vertical > 0.5 ? ivec2(0, 1) : ivec2(1, 0);
  ivec2 tile = (ivec2(gl_WorkGroupID.xy) + blurOrigin.origin) * ivec2(16, 32);
  int r = int(blurC.radius);
  for (int part = 0; part < 2; ++part) {
    ivec2 p = tile + ivec2(gl_LocalInvocationID.x, gl_LocalInvocationID.y + uint(part * 16));
    if (any(greaterThanEqual(p, size))) continue;
    vec4 sum = weightsC[0] * texelFetch(source, p, 0);
    // Everything outside the source reads as zero.
    for (int k = 1; k <= r; ++k) {
      ivec2 a = p + dir * k, b = p - dir * k;
      vec4 sa = all(lessThan(a, bounds)) ? texelFetch(source, a, 0) : vec4(0.0);
      vec4 sb = all(greaterThanEqual(b, ivec2(0))) ? texelFetch(source, b, 0) : vec4(0.0);
      sum += weightsC[k] * (sa + sb);
    }
    imageStore(target, p, sum);
  }
}
#endif

// Field pictures of the stage and aurora effects. Both take the fragment's place p in effect
// pixels (origin at the top-left corner of the canvas, y downwards) and return a premultiplied
// colour for source-over blending into the effect layer. They read nothing but their
// arguments, so the field pass hands them the members of its uniform block as they stand.

// Stage beams: four cones of light from just above the top edge at x = bases[i], each pointing
// along angles[i] (radians, clockwise on screen, pi/2 straight down), in the colours c0...c3.
vec4 fieldStage(vec2 p, vec2 size, vec4 bases, vec4 angles, vec3 c0, vec3 c1, vec3 c2,
                vec3 c3) {
  vec3 colours[4] = vec3[4](c0, c1, c2, c3);
  float reach = 1.15 * length(size);
  vec3 light = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    vec2 q = p - vec2(bases[i], -6.0);
    vec2 d = vec2(cos(angles[i]), sin(angles[i]));
    float along = dot(q, d);
    float across = abs(q.x * d.y - q.y * d.x);
    // A cone that widens with distance, brightest on its axis, fading towards its far end.
    float spread = 5.0 + 0.15 * max(along, 0.0);
    float core = exp(-2.0 * (across / spread) * (across / spread));
    float fade = along > 0.0 ? 1.0 - smoothstep(0.0, reach, along) : 0.0;
    // The lamp itself: a small bright glow at the base.
    float lamp = exp(-dot(q, q) / (2.0 * 16.0 * 16.0));
    light += colours[i] * (0.62 * core * fade + 0.9 * lamp);
  }
  light = min(light, vec3(1.0));
  float alpha = max(light.r, max(light.g, light.b));
  return vec4(light, alpha);
}

float fieldHash(vec2 p) {
  return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

// Smooth value noise in 0...1.
float fieldNoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  float a = fieldHash(i);
  float b = fieldHash(i + vec2(1.0, 0.0));
  float c = fieldHash(i + vec2(0.0, 1.0));
  float d = fieldHash(i + vec2(1.0, 1.0));
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

// Aurora: three curtains of light across the upper part of the board, each with a sharp green
// lower edge that fades upwards through teal into violet, hung with slowly drifting rays.
// Their edges wave and their brightness pulses with the engine time t (seconds).
vec4 fieldAurora(vec2 p, vec2 size, float t) {
  // Lengths in units of the canvas height, so the picture keeps its shape on every board.
  vec2 uv = p / max(size.y, 1.0);
  vec3 light = vec3(0.0);
  for (int k = 0; k < 3; ++k) {
    float fk = float(k);
    float edge = 0.24 + 0.11 * fk
               + 0.06 * sin(1.7 * uv.x + 0.21 * t * (1.0 + 0.4 * fk) + 2.1 * fk)
               + 0.08 * (fieldNoise(vec2(2.3 * uv.x + 0.09 * t, 7.0 * fk)) - 0.5);
    float dy = uv.y - edge;  // > 0 below the edge
    float band = dy > 0.0 ? exp(-(dy / 0.025) * (dy / 0.025)) : exp(dy / 0.17);
    float rays = 0.5 + 0.5 * fieldNoise(vec2(40.0 * uv.x + 13.0 * fk, 0.5 * t + fk));
    float pulse = 0.7 + 0.3 * sin(0.45 * t + 3.0 * uv.x + 1.7 * fk);
    float rise = clamp(-dy * 4.0, 0.0, 1.0);
    vec3 tint = mix(vec3(0.18, 1.0, 0.52), vec3(0.3, 0.9, 1.0), rise);
    tint = mix(tint, vec3(0.66, 0.36, 1.0), clamp(-dy * 3.0 - 0.4, 0.0, 1.0));
    light += tint * band * rays * pulse * (0.62 - 0.14 * fk);
  }
  light = min(light, vec3(1.0));
  float alpha = max(light.r, max(light.g, light.b));
  return vec4(light, alpha);
}

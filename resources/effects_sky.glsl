// The sky effect's field picture (field kind 3): the sky behind the sun, moon, stars and
// clouds. A vertical gradient from the top colour to the horizon colour, warmed around the sun
// at sunrise and sunset, a little deeper behind the text so that it reads, and, under a
// weather plan, flattened by overcast, hazed on clear days, veiled around the sun or moon and
// floored by lying snow.
//
// p    the fragment's place in effect pixels, origin at the top-left corner, y downwards
// size the canvas width and height in effect pixels
// v0   (dusk, dark, sunX, glowY): the dusk and dark weights of the moment, the sun's share of
//      the day across the canvas (px) and the height of the dusk glow (px; with a text band,
//      also the band's half height)
// v1   (cloudCover, clearDay, snowLine, nightWeight); all 0 without a weather plan
// c0   (top colour, bandY)    c1 (horizon colour, bandOn)    c4 (bandX, bandHalf, 0, 0)
// c2   (glow kept, overcast haze, gradient contrast, 1 when given); 0 without a weather plan
// c3   (body x, body y, veil, 1 for the sun or 0 for the moon); veil 0 when nothing is veiled
// Returns an opaque colour (premultiplied, alpha 1): the field is the effect layer's ground.
float skyLum(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

vec4 skyGradient(vec2 p, vec2 size, vec4 v0, vec4 v1, vec4 c0, vec4 c1, vec4 c2, vec4 c3,
                 vec4 c4) {
  float w = max(size.x, 1.0);
  float h = max(size.y, 1.0);
  float y = clamp(p.y / h, 0.0, 1.0);
  float dusk = v0.x;
  float dark = v0.y;
  float glowY = max(v0.w, 1.0);
  // Without a weather plan: the whole glow, no haze, the full gradient.
  vec3 tint = c2.w > 0.5 ? c2.xyz : vec3(1.0, 0.0, 1.0);

  // The gradient, its horizon colour gathering toward the bottom; overcast flattens it.
  vec3 col = mix(c0.rgb, c1.rgb, pow(y, 1.4));
  col = mix(mix(c0.rgb, c1.rgb, 0.5), col, clamp(tint.z, 0.0, 1.2));

  // Sunrise and sunset light: warm, rising glowY above the horizon around the sun's x, fading
  // as the night darkens.
  float gx = (p.x - v0.z) / (0.45 * w);
  float gy = (h - p.y) / (2.5 * glowY);
  float glow = dusk * (1.0 - 0.6 * dark) * tint.x * exp(-gx * gx - gy * gy);
  col += glow * vec3(0.55, 0.2, 0.06);

  // Weather: a soft grey haze low in overcast skies, a pale horizon on clear days.
  col = mix(col, vec3(skyLum(col) * 1.2), 0.35 * tint.y * v1.x * y);
  col += v1.y * 0.05 * y * y * y * vec3(0.55, 0.7, 1.0);

  // The sun or moon seen through cloud: a wide, faint veil of light around it.
  if (c3.z > 0.0) {
    vec2 d = (p - c3.xy) / (0.3 * h);
    vec3 light = c3.w > 0.5 ? vec3(1.0, 0.95, 0.85) : vec3(0.8, 0.86, 1.0);
    col += c3.z * exp(-dot(d, d)) * light;
  }

  // Behind the text band the sky is a little deeper.
  if (c1.w > 0.5) {
    float bx = max(abs(p.x - c4.x) - c4.y, 0.0) / (0.1 * w);
    float by = (p.y - c0.w) / glowY;
    col *= 1.0 - 0.18 * exp(-bx * bx - by * by);
  }

  // Lying snow along the bottom edge, dimmer at night.
  if (v1.z > 0.0) {
    float lying = smoothstep(h - v1.z - 1.5, h - v1.z + 1.5, p.y);
    col = mix(col, vec3(0.78, 0.82, 0.9) * (1.0 - 0.7 * v1.w), 0.85 * lying);
  }
  return vec4(clamp(col, 0.0, 1.0), 1.0);
}

// The snow effect's field picture (field kind 4): a faint blue haze behind the falling snow,
// strongest along the bottom of the board and fading smoothly towards the top.
//
// p     the fragment's place in effect pixels, origin at the top-left corner, y downwards
// size  the canvas width and height in effect pixels (FieldUniforms.size)
// v0    v0.x: how much fainter the haze is at the top edge than at the bottom
//       (0 even all over, 1 none at the top); the snow effect sends 0.7
// c0    the haze colour (rgb) and its strength (a), which the effect lets breathe over time
// Returns the haze as premultiplied RGBA, to be drawn over the cleared effect layer.
vec4 snowHaze(vec2 p, vec2 size, vec4 v0, vec4 c0) {
  float y = clamp(p.y / max(size.y, 1.0), 0.0, 1.0);
  float rise = y * y * (3.0 - 2.0 * y);
  float a = clamp(c0.a * mix(1.0 - v0.x, 1.0, rise), 0.0, 1.0);
  return vec4(c0.rgb * a, a);
}

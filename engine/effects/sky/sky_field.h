#pragma once
// The sky gradient behind the sky scene's sprites (field kind 3): one uniform block a frame
// from the time of day, the day facts, the weather plan, the sun or moon and the text band.
// Main thread, after the renderer has written the frame's keep-out boxes and band.
#include <array>
#include <optional>
#include <span>

#include "engine/effects/effects.h"
#include "engine/effects/sky/sky_weather.h"

namespace marquo::Effects {

inline constexpr std::int32_t SKY_FIELD = 3;

// The field block at engine time t:
//   v0 (dusk, dark, sunX, glowY)        c0 (top colour, bandY)      c1 (horizon colour, bandOn)
//   v1 (cloudCover, clearDay, snowLine, nightWeight)  c2 (tintA, tintB, tintC, 1)
//   c3 (body x, body y, veil, 1 sun / 0 moon)          c4 (bandX, bandHalf, 0, 0)
// v1, c2 and c3 are 0 without a weather layer drawing a plan; c3 also when no body is up.
// Positions and lengths are effect px.
// `weather` is the layer that draws a plan (none: the plain gradient even with a plan).
FieldUniforms skyField(const Geo& geo, double t, const std::optional<Wall>& wall,
                       const std::optional<SkyDay>& day, const Weather::Layer* weather);

}  // namespace marquo::Effects

namespace marquo {

// The weighted row sum of a per-weather colour table: w[0..4] (clear, partly, cloudy, rain,
// snow) times rows[0..4]. `rows` holds at least five entries (a caller error otherwise).
Double3 pick3(const std::array<double, 8>& w, std::span<const Double3> rows);

}  // namespace marquo

#pragma once
// The two CPU filters of the desktop picture, on opaque sRGB pictures of 8-bit red, green and
// blue (the fourth byte of a pixel is set to 255 and otherwise not read), rows from the top.
// A premultiplied picture with transparent parts is taken as drawn over black. Pure functions;
// any thread.
#include <optional>
#include <vector>

#include "engine/effects/sky/sky_day.h"
#include "platform/draw/bitmap.h"

namespace marquo::installer::Wallpaper {

// The LED lattice: round dots of `Wallpaper::radius` × pitch on rows round(0.866 × pitch) apart,
// centred on the picture, every other row shifted by half a pitch. Each dot takes the colour of
// its cell's middle, each gap a blend of the rims of the four cells round it, both pulled
// towards the cell's average by `Wallpaper::calm`; the dot's edge fades between
// `Wallpaper::rim`.from and .to dot radii. Nothing for an empty picture, a pitch below 1, or a
// picture too large to hold its lattice.
std::optional<draw::Bitmap> dots(draw::Bitmap image, int pitch);

// A soft halo round each sun and moon disc, in order: a Gaussian of reach `Wallpaper::halo`.reach
// × r and strength halo.sun or halo.moon × the body's alpha that lifts every channel towards 255
// by the body's colour. The picture unchanged when there are no bodies; a body of no size, of no
// strength or outside the picture adds nothing. Nothing for an empty picture.
std::optional<draw::Bitmap> glow(draw::Bitmap image, const std::vector<SkyBody>& bodies);

}  // namespace marquo::installer::Wallpaper

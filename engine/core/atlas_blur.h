#pragma once
// The Gaussian blur of effect atlases, on the CPU: every channel of a premultiplied RGBA8
// bitmap, reads beyond the edge clamped to the nearest edge pixel, the result the same size.
#include "platform/draw/bitmap.h"

namespace marquo {

// The bitmap blurred by a Gaussian of `sigma` pixels (reaching 3 sigma); a copy when sigma is
// not positive.
draw::Bitmap blurClamped(const draw::Bitmap& image, double sigma);

}  // namespace marquo

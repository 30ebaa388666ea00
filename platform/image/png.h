#pragma once
// PNG files of bitmaps, for pictures people look at (the render tool, test output).
#include <filesystem>

#include "platform/draw/bitmap.h"

namespace marquo::image {

// Writes the bitmap as an 8-bit RGBA PNG with straight alpha. False, with a log line, when the
// file cannot be written.
bool writePng(const draw::Bitmap& bitmap, const std::filesystem::path& file);

}  // namespace marquo::image

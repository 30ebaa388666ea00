#include "platform/image/png.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/log/log.h"

namespace marquo::image {

namespace {

void fail(const std::filesystem::path& file, const char* why) {
  log::systemLog("PNG " + file.string() + ": " + why, log::Level::Error);
}

}  // namespace

bool writePng(const draw::Bitmap& bitmap, const std::filesystem::path& file) {
  if (bitmap.empty()) {
    fail(file, "empty image");
    return false;
  }
  // Straight alpha, as PNG stores it.
  std::vector<png_byte> pixels(bitmap.byteCount());
  for (std::size_t i = 0; i < bitmap.byteCount(); i += 4) {
    const std::uint8_t* p = bitmap.data() + i;
    const unsigned a = p[3];
    for (std::size_t c = 0; c < 3; ++c)
      pixels[i + c] = static_cast<png_byte>(a == 0 ? 0 : std::min(255u, (p[c] * 255u + a / 2) / a));
    pixels[i + 3] = static_cast<png_byte>(a);
  }

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.width());
  image.height = static_cast<png_uint_32>(bitmap.height());
  image.format = PNG_FORMAT_RGBA;
  // Compressed for speed: a still of a large view holds hundreds of megabytes of pixels, which
  // the default compression takes many times longer to write than the engine takes to draw.
  image.flags = PNG_IMAGE_FLAG_FAST;
  const std::string path = file.string();
  if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(),
                               static_cast<png_int_32>(bitmap.stride()), nullptr)) {
    fail(file, image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace marquo::image

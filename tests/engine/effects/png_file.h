/*
 * Builds the whole PNG in memory and writes it in one go. Pixel rows become raw bytes, those are
 * wrapped in a zlib stream, and chunk adds the length and checksum around each part.
 */
#pragma once
// Writes a bitmap as a PNG file for people to look at beside a test's pixel checks: RGBA8,
// straight alpha, stored (uncompressed) deflate blocks. Returns false when the file cannot be
// written.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/draw/bitmap.h"

namespace marquo {

namespace png_detail {

// Bitwise CRC-32, lowest bit first. The result is not yet inverted, so the caller has to apply the
// final XOR.
inline std::uint32_t crc(const std::uint8_t* data, std::size_t size, std::uint32_t c = 0xFFFFFFFFu) {
  for (std::size_t i = 0; i < size; ++i) {
    c ^= data[i];
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c;
}

// Highest byte first, the order PNG uses for its integers and zlib for its checksum.
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the body alone, but the checksum also covers the four type letters, hence the
// joined copy.
inline void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& body) {
  put32(out, static_cast<std::uint32_t>(body.size()));
  std::vector<std::uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put32(out, crc(typed.data(), typed.size()) ^ 0xFFFFFFFFu);
}

}  // namespace png_detail

inline bool writePng(const draw::Bitmap& bitmap, const std::filesystem::path& file) {
  using namespace png_detail;
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < bitmap.height(); ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < bitmap.width(); ++x) {
      const draw::Bitmap::Pixel p = bitmap.pixel(x, y);
      // Undoes the premultiplied alpha: 64 at alpha 128 becomes 64 * 255 / 128 = 127. Alpha 0
      // would divide by zero, and the cap stops a colour above its alpha from wrapping round.
      for (int i = 0; i < 3; ++i)
        raw.push_back(p[3] == 0 ? 0
                                : static_cast<std::uint8_t>(
                                      std::min(255, p[static_cast<std::size_t>(i)] * 255 / p[3])));
      raw.push_back(p[3]);
    }
  }
  std::vector<std::uint8_t> z{0x78, 0x01};
  // The two running sums of Adler-32, taken over the uncompressed bytes.
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block's length has 16 bits, so data is cut at 65535 bytes: a 300 x 300 picture has
  // 360300 raw bytes and takes six blocks. Testing for at == 0 still gives empty data one final
  // block.
  for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    z.push_back(at + n >= raw.size() ? 1 : 0);
    // Length and its complement go lowest byte first, unlike the integers put32 writes.
    z.push_back(static_cast<std::uint8_t>(n));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n));
    z.push_back(static_cast<std::uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
             raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    if (raw.empty()) break;
  }
  put32(z, (b << 16) | a);

  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  put32(header, static_cast<std::uint32_t>(bitmap.width()));
  put32(header, static_cast<std::uint32_t>(bitmap.height()));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  // Binary mode keeps newline bytes in the data from being translated. If opening fails, write
  // does nothing and the stream stays failed, so the check at the end covers both.
  std::ofstream stream(file, std::ios::binary);
  stream.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(stream);
}

}  // namespace marquo

#include "installer/wallpaper/displays.h"

#include <cstdio>

namespace marquo::installer {
namespace {

Displays* gOverride = nullptr;

// The text of an EDID display descriptor: up to 13 bytes, ended by a line feed, trailing spaces
// dropped; only printable ASCII is kept.
std::string descriptorText(const std::uint8_t* bytes) {
  std::string text;
  for (int k = 0; k < 13 && bytes[k] != '\n'; ++k)
    if (bytes[k] >= 0x20 && bytes[k] < 0x7F) text.push_back(static_cast<char>(bytes[k]));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

Displays::~Displays() = default;

std::optional<std::string> edidIdentifier(const std::vector<std::uint8_t>& edid) {
  static constexpr std::uint8_t HEADER[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  if (edid.size() < 128) return std::nullopt;
  for (std::size_t k = 0; k < 8; ++k)
    if (edid[k] != HEADER[k]) return std::nullopt;
  // Four 18-byte descriptors from byte 54; a display descriptor starts with three zero bytes and
  // its tag, 0xFF for the serial number text.
  for (std::size_t at = 54; at + 18 <= 126; at += 18) {
    if (edid[at] == 0 && edid[at + 1] == 0 && edid[at + 2] == 0 && edid[at + 3] == 0xFF) {
      const std::string serial = descriptorText(&edid[at + 5]);
      if (!serial.empty()) return "EDID-" + serial;
    }
  }
  const std::uint32_t serial =
      static_cast<std::uint32_t>(edid[12]) | static_cast<std::uint32_t>(edid[13]) << 8 |
      static_cast<std::uint32_t>(edid[14]) << 16 | static_cast<std::uint32_t>(edid[15]) << 24;
  if (serial == 0) return std::nullopt;
  // The manufacturer's three letters, five bits each, big-endian in bytes 8 and 9.
  const unsigned maker = static_cast<unsigned>(edid[8]) << 8 | edid[9];
  const char letters[4] = {static_cast<char>('@' + ((maker >> 10) & 0x1F)),
                           static_cast<char>('@' + ((maker >> 5) & 0x1F)),
                           static_cast<char>('@' + (maker & 0x1F)), '\0'};
  const unsigned product = static_cast<unsigned>(edid[11]) << 8 | edid[10];
  char text[40];
  std::snprintf(text, sizeof text, "EDID-%s-%04X-%08X", letters, product, serial);
  return std::string(text);
}

Displays& displays() {
  if (gOverride) return *gOverride;
  static XrandrDisplays real;
  return real;
}

DisplaysOverride::DisplaysOverride(Displays& replacement) : mOuter(gOverride) {
  gOverride = &replacement;
}

DisplaysOverride::~DisplaysOverride() {
  gOverride = mOuter;
}

}  // namespace marquo::installer

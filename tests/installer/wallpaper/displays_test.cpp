/*
 * Checks how a display gets its identifier from its EDID block, and what XrandrDisplays reports
 * from an X server and without one. The EDID test builds its blocks byte by byte; the screen test
 * runs against a virtual server.
 */
#include "installer/wallpaper/displays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Xlib's macros clash with C++ names: the server comes last.
#include "tests/fakes/x_server.h"

namespace marquo::installer {
namespace {

// A base block of 128 bytes with the header, maker "DEL" (0x10AC), product 0xA0B1, the given
// serial number, and the given display descriptors at bytes 54, 72, 90 and 108.
std::vector<std::uint8_t> edid(std::uint32_t serial,
                               std::vector<std::pair<std::uint8_t, std::string>> descriptors = {}) {
  std::vector<std::uint8_t> bytes(128, 0);
  const std::uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::copy(header, header + 8, bytes.begin());
  // Three letters of five bits, high byte first: 0x10AC is 00100 00101 01100, or 4, 5, 12, for D,
  // E, L. The product and serial below are low byte first.
  bytes[8] = 0x10;
  bytes[9] = 0xAC;
  bytes[10] = 0xB1;
  bytes[11] = 0xA0;
  for (int k = 0; k < 4; ++k)
    bytes[12 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(serial >> (8 * k));
  std::size_t at = 54;
  for (const auto& [tag, text] : descriptors) {
    // The three zero bytes before the tag mark a descriptor and not a timing. There is room for
    // four: a fifth would start at 126 and run past the end.
    bytes[at + 3] = tag;
    for (std::size_t k = 0; k < 13; ++k)
      bytes[at + 5 + k] = k < text.size() ? static_cast<std::uint8_t>(text[k]) : ' ';
    if (text.size() < 13) bytes[at + 5 + text.size()] = '\n';
    at += 18;
  }
  return bytes;
}

TEST(WallpaperEdid, TheSerialTextOrTheMakerProductAndNumberIdentifyADisplay) {
  // The name, tag 0xFC, comes first and has to be passed over for the serial text, tag 0xFF, which
  // wins over the number 7.
  EXPECT_EQ(edidIdentifier(edid(7, {{0xFC, "DELL U2720Q"}, {0xFF, "CN0ABC123"}})), "EDID-CN0ABC123");
  EXPECT_EQ(edidIdentifier(edid(0x01020304, {{0xFC, "DELL U2720Q"}})), "EDID-DEL-A0B1-01020304");
  EXPECT_EQ(edidIdentifier(edid(0)), std::nullopt) << "no serial at all";
  std::vector<std::uint8_t> broken = edid(5);
  broken[1] = 0;
  EXPECT_EQ(edidIdentifier(broken), std::nullopt) << "no EDID header";
  EXPECT_EQ(edidIdentifier(std::vector<std::uint8_t>(64, 0xFF)), std::nullopt) << "too short";
}

TEST(UiWallpaperDisplays, TheXServersLitOutputIsOneScreenOfItsSize) {
  fakes::XServer server(540, "1280x800x24");
  ASSERT_NE(server.display, nullptr);
  const std::vector<Screen> screens = XrandrDisplays(server.name).screens();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].width, 1280);
  EXPECT_EQ(screens[0].height, 800);
  EXPECT_FALSE(screens[0].name.empty());
  EXPECT_TRUE(screens[0].number.has_value());
  EXPECT_EQ(screens[0].uuid, screens[0].name) << "Xvfb's output has no EDID";
}

TEST(WallpaperDisplays, NoDisplayServerGivesNoScreens) {
  EXPECT_TRUE(XrandrDisplays(":9999").screens().empty());
}

}  // namespace
}  // namespace marquo::installer

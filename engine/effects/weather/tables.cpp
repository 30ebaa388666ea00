/*
 * Builds the constant tables that the weather effects look up by index. The first call to tables
 * runs make, which parses the colours, sorts the banks, measures their boxes and grows the big
 * crystal from the hexagon directions; later calls return the same object. Many tables refer to
 * each other by position, so reordering one entry can change what another means.
 */
#include "engine/effects/weather/tables.h"

#include <algorithm>
#include <string_view>

#include "engine/effects/sky/sky_colors.h"

namespace marquo::Weather {
namespace {

// Accepts both letter cases and does not check its input, so callers must pass a hex digit.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return c - 'a' + 10;
}

// "#RRGGBB" as doubles: each 8-bit value divided by 255.
Double3 hex(std::string_view text) {
  Double3 c{};
  // Character 0 is skipped, and each channel takes the next two: in "#FF6846" the green pair "68"
  // is 6 * 16 + 8 = 104, stored as 104 / 255. The text must have at least seven characters.
  for (std::size_t i = 0; i < 3; ++i) {
    c[i] = (hexDigit(text[1 + 2 * i]) * 16 + hexDigit(text[2 + 2 * i])) / 255.0;
  }
  return c;
}

Rows rows(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
          std::string_view e) {
  return {hex(a), hex(b), hex(c), hex(d), hex(e)};
}

// The banks in their stored order.
std::array<std::vector<Member>, 10> storedBanks() {
  // A bank's position here is the number PLACES uses, so inserting or moving one changes the
  // clouds shown.
  return {{
      {{-20, -44, 1},
       {-40, -22, 0},
       {14, -32, 1},
       {34, -12, 0},
       {-92, -6, 0},
       {-112, 12, 1},
       {-52, 6, 0},
       {8, 14, 0},
       {74, 2, 1}},
      {{-118, 14, 0},
       {-88, -6, 1},
       {-58, 6, 0},
       {-28, -16, 1},
       {-6, -4, 0},
       {42, -14, 1},
       {82, -26, 1},
       {116, -34, 1}},
      {{0, -52, 1}, {-20, -34, 0}, {24, -30, 1}, {-6, -14, 0}, {-44, 2, 1}, {30, 4, 0}, {-12, 16, 1}},
      {{-30, -8, 0}, {34, -2, 1}, {-4, 8, 1}},
      {{-38, 2, 1}, {30, -7, 1}},
      {{-150, 8, 1},
       {-102, -4, 0},
       {-46, 4, 1},
       {-2, -14, 0},
       {24, -30, 1},
       {66, 6, 1},
       {116, -6, 0},
       {166, 12, 1}},
      {{30, -38, 1}, {0, -24, 0}, {-58, -12, 1}, {62, -10, 0}, {-82, 6, 0}, {-8, 8, 1}, {74, 12, 1}},
      {{0, 0, 0}},
      {{0, 0, 1}},
      {{-46, 4, 1}, {-14, -10, 0}, {26, -2, 1}, {54, 8, 1}, {2, 10, 0}},
  }};
}

// Order matters: SIZE and BANKS must be set before the boxes are measured, and HEX before the big
// crystal is built. Nothing here may call tables, directly or through bankOf, because that would
// re-enter the static still being initialized.
Tables make() {
  Tables t;
  t.SIZE = {{{86, 30}, {62, 23}}};
  t.CV = {1.5, 3, 5};
  t.BANKS = storedBanks();
  for (std::size_t b = 0; b < t.BANKS.size(); ++b) {
    auto& bank = t.BANKS[b];
    std::stable_sort(bank.begin(), bank.end(), [](const Member& x, const Member& y) { return x.dy < y.dy; });
    // Starts inside out so that the first puff sets all four sides. Offsets are puff centres: bank
    // 7, a single 86 by 30 puff at the origin, gets (-43, -15, 43, 15). An empty bank would keep
    // the inverted box.
    Double4 box{1e9, 1e9, -1e9, -1e9};
    for (const Member& m : bank) {
      const Double2& size = t.SIZE[static_cast<std::size_t>(m.s)];
      box[0] = std::min(box[0], m.dx - size[0] / 2);
      box[1] = std::min(box[1], m.dy - size[1] / 2);
      box[2] = std::max(box[2], m.dx + size[0] / 2);
      box[3] = std::max(box[3], m.dy + size[1] / 2);
    }
    t.BOX[b] = box;
  }
  // Heights stay at or above 0.24 or at or below 0.8 of the way down, leaving the middle of the
  // board free at the start. The first entry is a near cloud 62% across and 11% down, showing bank
  // 7.
  t.PLACES = {{
      {2, 0.62, 0.11, 7}, {1, 0.18, 0.86, 8}, {1, 0.86, 0.19, 3}, {2, 0.4, 0.9, 8},   {0, 0.04, 0.07, 7},
      {1, 0.48, 0.23, 8}, {0, 0.33, 0.8, 4},  {2, 0.05, 0.19, 8}, {2, 0.74, 0.85, 9}, {1, 0.28, 0.14, 7},
      {0, 0.92, 0.8, 8},  {2, 0.97, 0.08, 7}, {1, 0.56, 0.93, 7}, {2, 0.1, 0.13, 0},  {1, 0.3, 0.07, 1},
      {0, 0.74, 0.06, 5}, {2, 0.93, 0.15, 6}, {0, 0.27, 0.93, 5}, {1, 0.7, 0.9, 2},   {1, 0.55, 0.05, 0},
      {0, 0.97, 0.04, 1}, {2, 0.36, 0.16, 6}, {0, 0.55, 0.88, 1}, {1, 0.12, 0.24, 4}, {2, 0.5, 0.07, 5},
      {0, 0.15, 0.03, 6}, {1, 0.9, 0.09, 0},  {1, 0.44, 0.15, 3}, {2, 0.8, 0.86, 4},  {0, 0.84, 0.94, 6},
      {1, 0.62, 0.92, 6},
  }};

  // In each of these per-weather tables the clear and partly rows are equal, so a fade between
  // those two kinds leaves the colours unchanged.
  t.TOP_DAY = rows("#0C2C7C", "#0C2C7C", "#141B2C", "#101B1E", "#18183A");
  t.HOR_DAY = rows("#326EC0", "#326EC0", "#2C3750", "#26373E", "#383468");
  // Clear and partly nights are the sky gradient's own night colours.
  const Effects::SkyGradient& g = Effects::G();
  t.TOP_NIGHT = {g.nightTop, g.nightTop, hex("#020206"), hex("#010103"), hex("#020208")};
  t.HOR_NIGHT = {g.nightHor, g.nightHor, hex("#04050C"), hex("#020406"), hex("#050510")};
  t.TOP_MOON = rows("#070E2E", "#070E2E", "#050610", "#020408", "#070618");
  t.HOR_MOON = rows("#102054", "#102054", "#0B0D1E", "#05090E", "#0F0E2A");
  t.BODY_DAY = rows("#ECF0FA", "#ECF0FA", "#96A6C6", "#788A98", "#8484B6");
  t.BELLY_DAY = rows("#C4CEE6", "#C4CEE6", "#606E90", "#4C5C6C", "#626096");
  t.BASE_DAY = rows("#A8B4D6", "#A8B4D6", "#424C6C", "#344050", "#4A467C");
  t.RIM_DAY = rows("#FFFFFF", "#FFFFFF", "#D6DEF4", "#B6C8D4", "#D2D4F6");
  t.BODY_NIGHT = rows("#363E62", "#363E62", "#181D32", "#161F28", "#14142C");
  t.BELLY_NIGHT = rows("#262C4A", "#262C4A", "#0F1222", "#0D141B", "#0C0B1E");
  t.BASE_NIGHT = rows("#1C203A", "#1C203A", "#0C0F1F", "#080D12", "#0A091B");
  t.RIM_NIGHT = rows("#AAB6E6", "#AAB6E6", "#606C96", "#3C4E5A", "#424470");

  t.DUSK_RED = hex("#FF6846");
  t.DUSK_UNDER = hex("#FF765C");
  t.DUSK_RIM = hex("#FFB08C");
  t.DUSK_BELLY = hex("#784670");
  t.MOON_RIM = hex("#E8EEFF");
  t.MOON_BODY = hex("#848EBC");
  t.BANK_LIT = hex("#D6DCFF");
  t.BOLT = hex("#FFF6DE");
  t.BOLT_TIP = hex("#FFE8A0");
  t.SUN_RIM = hex("#FFECC8");

  t.darkening = {0.2, 0.1, 0, 0};
  // The near layer has no haze, so its clouds keep their own colours, while the far layer blends
  // most.
  t.haze = {{{0.5, 0.42, 0.36, 0.62}, {0.16, 0.12, 0.1, 0.22}, {0, 0, 0, 0}}};
  t.underglow = {0.9, 1.0, 1.0};
  t.moonglow = {0.42, 0.26, 0.1};
  t.lift = {1.0, 0.7, 0.4, 1.2};

  t.DROP = {{{3, 70, 0.34}, {5, 105, 0.6}, {8, 150, 1.0}}};
  t.tailNight = hex("#344C70");
  t.tailDay = hex("#78A0D6");
  t.headNight = hex("#6E96BE");
  t.headDay = hex("#CEE8FF");
  t.splashNight = hex("#96BAE2");
  t.splashDay = hex("#E2F2FF");
  t.splashAlpha = {0.9, 0.6, 0.35};

  // Neighbouring entries must stay neighbouring directions, the last joining the first, because
  // Snow::place walks a ring from one to the next. They run clockwise on the board, so a positive
  // spin turns clockwise. Row plus half is even in each, which keeps the offsets on the staggered
  // lattice.
  t.HEX = {{{0, 2}, {1, 1}, {1, -1}, {0, -2}, {-1, -1}, {-1, 1}}};
  t.CRYSTAL[0] = {{0, 0, 1.0}};
  // Stars borrow these seven positions for their crosses, so moving a dot changes both effects.
  t.CRYSTAL[1] = {{0, 0, 1.0},   {0, -2, 0.24}, {0, 2, 0.24}, {-1, -1, 0.24},
                  {-1, 1, 0.24}, {1, -1, 0.24}, {1, 1, 0.24}};
  t.CRYSTAL[2] = {{0, 0, 1.0}};
  const std::array<double, 3> ringWeight{0.2, 0.42, 0.85};
  // Each ring adds only its six corners, making 19 dots with the centre. Ring 3 in direction {1,
  // -1} gives {3, -3} at weight 0.85. Ring 1 reaches at most row 1 and half 2, under the limits in
  // turns, so it stays still while the outer two rotate.
  for (int ring = 1; ring <= 3; ++ring) {
    for (const auto& [row, half] : t.HEX) {
      t.CRYSTAL[2].push_back({ring * row, ring * half, ringWeight[static_cast<std::size_t>(ring - 1)]});
    }
  }
  t.FLAKE = {{{13, 4, 0.42}, {22, 8, 0.85}, {34, 13, 1.0}}};
  t.starTints = {hex("#FFFFFF"), hex("#FFE7A3"), hex("#CFEDFF")};
  return t;
}

}  // namespace

// The reference stays valid until static objects are destroyed at exit, so callers may hold on to
// it or to parts of the tables.
const Tables& tables() {
  static const Tables built = make();
  return built;
}

}  // namespace marquo::Weather

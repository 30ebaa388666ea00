#pragma once
// The screens the desktop pictures are placed on, in the system's order (the primary screen
// first), through one seam: the X server's outputs (XRandR) by default, a fixture list in tests.
//
// Main thread (the wallpaper placement); the real backend opens its own connection per call.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace marquo::installer {

// One lit screen.
struct Screen {
  std::string name;  // the screen's name as the system shows it ("DP-1")
  int width = 0;     // size in device pixels
  int height = 0;
  std::optional<std::uint64_t> number;  // the system's number of the display; none when unknown
  std::string uuid;                     // the display's lasting identifier; empty when it has none

  bool operator==(const Screen&) const = default;
};

class Displays {
 public:
  virtual ~Displays();
  // The lit screens now; empty when there is no display server or none is lit.
  virtual std::vector<Screen> screens() = 0;
};

// The X server's outputs: each connected output with a CRTC, the primary one first; its name,
// the CRTC's size, the output's number, and as identifier its EDID serial ("EDID-" and the
// serial descriptor's text, or the manufacturer, product and serial number when it has none),
// else the output's name. `displayName` is the X display to ask (empty: $DISPLAY).
class XrandrDisplays : public Displays {
 public:
  explicit XrandrDisplays(std::string displayName = {});
  std::vector<Screen> screens() override;

 private:
  std::string mDisplayName;
};

// The identifier an EDID block gives, or nothing for a block that is too short, has no valid
// header, or names no serial.
std::optional<std::string> edidIdentifier(const std::vector<std::uint8_t>& edid);

// The seam in force: an override's, else an `XrandrDisplays` of $DISPLAY.
Displays& displays();

// Puts `replacement` in force while it lives; overrides nest. Main thread, tests only.
class DisplaysOverride {
 public:
  explicit DisplaysOverride(Displays& replacement);
  ~DisplaysOverride();
  DisplaysOverride(const DisplaysOverride&) = delete;
  DisplaysOverride& operator=(const DisplaysOverride&) = delete;

 private:
  Displays* mOuter;
};

}  // namespace marquo::installer

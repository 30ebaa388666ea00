/*
 * Lists the lit screens of an X server through RandR, with the primary output first when it is
 * lit. `screens` opens the display and fetches the resources, `screenOf` turns one output into a
 * `Screen`, and `edidOf` fetches the bytes its identifier is made from. A connection lasts for one
 * call, and a failure to connect or query is logged and gives an empty list.
 */
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

#include "installer/wallpaper/displays.h"
#include "platform/log/log.h"

namespace marquo::installer {
namespace {

// One deleter for the four Xlib and RandR handle types; the overload picks the matching free
// function.
struct Close {
  void operator()(Display* display) const { XCloseDisplay(display); }
  void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
  void operator()(XRROutputInfo* output) const { XRRFreeOutputInfo(output); }
  void operator()(XRRCrtcInfo* crtc) const { XRRFreeCrtcInfo(crtc); }
};

std::vector<std::uint8_t> edidOf(Display* display, RROutput output) {
  // True asks for an existing atom only; None means the server knows no "EDID" name, so no output
  // can carry that property.
  const Atom name = XInternAtom(display, "EDID", True);
  if (name == None) return {};
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // 256 bytes: the base block and one extension, in 32-bit units.
  if (XRRGetOutputProperty(display, output, name, 0, 64, False, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success)
    return {};
  std::vector<std::uint8_t> bytes;
  // Format 8 makes `count` a number of bytes. An output without the property gives format 0 and
  // thus an empty result.
  if (data && format == 8) bytes.assign(data, data + count);
  if (data) XFree(data);
  return bytes;
}

// The screen of one output, when it is connected and lit.
std::optional<Screen> screenOf(Display* display, XRRScreenResources* resources, RROutput output) {
  std::unique_ptr<XRROutputInfo, Close> info(XRRGetOutputInfo(display, resources, output));
  // A connected output can still be switched off; it then has no CRTC and no size to draw for.
  if (!info || info->connection != RR_Connected || info->crtc == None) return std::nullopt;
  std::unique_ptr<XRRCrtcInfo, Close> crtc(XRRGetCrtcInfo(display, resources, info->crtc));
  if (!crtc || crtc->width == 0 || crtc->height == 0) return std::nullopt;
  Screen screen;
  screen.name.assign(info->name, static_cast<std::size_t>(info->nameLen));
  screen.width = static_cast<int>(crtc->width);
  screen.height = static_cast<int>(crtc->height);
  screen.number = static_cast<std::uint64_t>(output);
  // Without an identifier from the EDID, the output's name, such as "HDMI-1", takes its place.
  screen.uuid = edidIdentifier(edidOf(display, output)).value_or(screen.name);
  return screen;
}

}  // namespace

XrandrDisplays::XrandrDisplays(std::string displayName) : mDisplayName(std::move(displayName)) {}

std::vector<Screen> XrandrDisplays::screens() {
  // Declared before `resources` so that it is destroyed after them: freeing and querying need the
  // connection open.
  std::unique_ptr<Display, Close> display(
      XOpenDisplay(mDisplayName.empty() ? nullptr : mDisplayName.c_str()));
  if (!display) {
    log::systemLog("Marquo wallpaper: no X display to find the screens on", log::Level::Error);
    return {};
  }
  int eventBase = 0, errorBase = 0;
  if (!XRRQueryExtension(display.get(), &eventBase, &errorBase)) {
    log::systemLog("Marquo wallpaper: the X server has no RandR extension", log::Level::Error);
    return {};
  }
  const Window root = DefaultRootWindow(display.get());
  // The "Current" call returns the configuration the server already holds, without probing the
  // hardware again.
  std::unique_ptr<XRRScreenResources, Close> resources(XRRGetScreenResourcesCurrent(display.get(), root));
  if (!resources) {
    log::systemLog("Marquo wallpaper: XRRGetScreenResourcesCurrent failed", log::Level::Error);
    return {};
  }
  const RROutput primary = XRRGetOutputPrimary(display.get(), root);
  std::vector<Screen> screens;
  if (primary != None)
    if (auto screen = screenOf(display.get(), resources.get(), primary))
      screens.push_back(std::move(*screen));
  for (int k = 0; k < resources->noutput; ++k) {
    // The primary was handled above; without this skip it would be listed twice.
    if (resources->outputs[k] == primary) continue;
    if (auto screen = screenOf(display.get(), resources.get(), resources->outputs[k]))
      screens.push_back(std::move(*screen));
  }
  return screens;
}

}  // namespace marquo::installer

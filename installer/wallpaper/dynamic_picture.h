#pragma once
// The dynamic desktop picture: one HEIC file of eight images whose first image carries the solar
// table, from which the desktop picks the image for the sun's position at the user's place.
//
// Called by `Wallpaper::files` once per screen size, on the wallpaper thread. Pure computation
// and file output on the caller's thread; no shared state.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/bitmap.h"

namespace marquo::installer::Wallpaper {

// The XMP namespace of desktop-picture metadata (version 1.0) and the prefix it is registered
// with; the table is its property "apple_desktop:solar".
inline constexpr std::string_view DESKTOP_NAMESPACE = "http://ns.apple.com/namespace/1.0/";
inline constexpr std::string_view DESKTOP_PREFIX = "apple_desktop";

// The binary property list {"si": [{"i", "a", "z"} per row of `Solar::table(latitude)`],
// "ap": {"l": `light`, "d": `dark`}}.
std::vector<std::uint8_t> solarPropertyList(std::optional<double> latitude);

// An XMP packet whose one property is "apple_desktop:solar" with the given value (Base64 text,
// which needs no escaping inside an attribute).
std::string xmpPacket(std::string_view solar);

// Writes the eight frames, in order, as one HEIC at `url`: each image HEVC-coded at the highest
// lossy quality with an sRGB colour profile, the first the primary image and the only one with
// metadata, the XMP packet of the solar table's Base64 text. The file is written beside `url`
// and renamed over it, so a failure leaves what was there. False, with nothing written, for any
// number of frames but 8, an empty frame, a missing folder or any failure of the encoder or the
// file; the failing call is logged.
bool write(const std::vector<draw::Bitmap>& frames, const std::filesystem::path& url,
           std::optional<double> latitude);

}  // namespace marquo::installer::Wallpaper

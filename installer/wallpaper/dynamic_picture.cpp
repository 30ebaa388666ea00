/*
 * Turns eight drawn frames and a solar table into one HEIC file. The table becomes a binary
 * property list, then Base64 text, then an attribute of an XMP packet, which is attached to the
 * first image while the frames are encoded in order. Everything is built in memory in a libheif
 * context, and the disk is touched only at the end, through a partial file that is renamed into
 * place. Inside, a failed step logs its reason and returns an empty owner, which each caller
 * passes on until the result is false.
 */
#include "installer/wallpaper/dynamic_picture.h"

#include <lcms2.h>
#include <libheif/heif.h>
#include <unistd.h>

#include <memory>
#include <system_error>

#include "installer/wallpaper/solar.h"
#include "installer/wallpaper/wallpaper.h"
#include "platform/json/base64.h"
#include "platform/log/log.h"
#include "platform/plist/property_list.h"

namespace marquo::installer::Wallpaper {
namespace {

// Logs the failed call with libheif's reason; nothing, for the caller to return.
std::nullptr_t fail(std::string_view call, const heif_error& error) {
  // The message may be null, as it is in NO_MEMORY, and a std::string must not be built from a
  // null pointer.
  log::systemLog("Marquo wallpaper: " + std::string(call) + " failed: " +
                     (error.message ? std::string(error.message) : std::string("no reason given")),
                 log::Level::Error);
  // A null pointer converts to an empty Owned of any type, so the image and the context functions
  // can both return this result directly.
  return nullptr;
}

// Stands in for calls that report failure by a null pointer and so give no heif_error of their own
// to log.
const heif_error NO_MEMORY = {heif_error_Memory_allocation_error, heif_suberror_Unspecified, nullptr};

// The ICC profile of sRGB, made once.
const std::vector<std::uint8_t>& srgbProfile() {
  // The static is initialised on the first call and kept for the process. A failure is kept too:
  // the empty vector is returned from then on, it is logged once, and no later image can be built.
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> made;
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    // With a null buffer the call only reports the size needed; the second call fills the buffer
    // of that size.
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
      made.resize(size);
      if (!cmsSaveProfileToMem(profile, made.data(), &size)) made.clear();
    }
    if (profile) cmsCloseProfile(profile);
    if (made.empty())
      log::systemLog("Marquo wallpaper: the sRGB profile could not be made", log::Level::Error);
    return made;
  }();
  return bytes;
}

// One deleter serves all the libheif handles by overload. A unique_ptr doesn't call it for null,
// so an out-pointer can be wrapped before its call's error is checked, and the early returns
// release whatever was made.
struct Release {
  void operator()(heif_context* context) const { heif_context_free(context); }
  void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
  void operator()(heif_image* image) const { heif_image_release(image); }
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
  void operator()(heif_encoding_options* options) const { heif_encoding_options_free(options); }
};
template <class T>
using Owned = std::unique_ptr<T, Release>;

// The frame as an interleaved 8-bit RGB image with the sRGB profile; its fourth bytes are left.
Owned<heif_image> rgbImage(const draw::Bitmap& frame) {
  heif_image* made = nullptr;
  heif_error error = heif_image_create(frame.width(), frame.height(), heif_colorspace_RGB,
                                       heif_chroma_interleaved_RGB, &made);
  Owned<heif_image> image(made);
  if (error.code != heif_error_Ok) return fail("heif_image_create", error);
  error = heif_image_add_plane(image.get(), heif_channel_interleaved, frame.width(), frame.height(), 8);
  if (error.code != heif_error_Ok) return fail("heif_image_add_plane", error);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
  if (!plane) return fail("heif_image_get_plane", NO_MEMORY);
  // The rows are addressed by each side's own stride, since either may be padded beyond its
  // pixels. Source pixels take four bytes and target pixels three: pixel 2 is read from bytes 8 to
  // 10 and written to bytes 6 to 8.
  for (int y = 0; y < frame.height(); ++y) {
    const std::uint8_t* from = frame.data() + static_cast<std::size_t>(y) * frame.stride();
    std::uint8_t* to = plane + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < frame.width(); ++x) {
      to[3 * x] = from[4 * x];
      to[3 * x + 1] = from[4 * x + 1];
      to[3 * x + 2] = from[4 * x + 2];
    }
  }
  const auto& profile = srgbProfile();
  // An image without its profile counts as a failure; srgbProfile has already logged why.
  if (profile.empty()) return nullptr;
  error = heif_image_set_raw_color_profile(image.get(), "prof", profile.data(), profile.size());
  if (error.code != heif_error_Ok) return fail("heif_image_set_raw_color_profile", error);
  return image;
}

// Encodes the frames into a new context; the first becomes the primary image with the packet.
Owned<heif_context> encode(const std::vector<draw::Bitmap>& frames, const std::string& packet) {
  // Declared before the encoder and the handles, so it is destroyed after them on every return.
  Owned<heif_context> context(heif_context_alloc());
  if (!context) return fail("heif_context_alloc", NO_MEMORY);
  heif_encoder* madeEncoder = nullptr;
  heif_error error = heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &madeEncoder);
  Owned<heif_encoder> encoder(madeEncoder);
  if (error.code != heif_error_Ok) return fail("heif_context_get_encoder_for_format", error);
  error = heif_encoder_set_lossy_quality(encoder.get(), 100);
  if (error.code != heif_error_Ok) return fail("heif_encoder_set_lossy_quality", error);
  Owned<heif_encoding_options> options(heif_encoding_options_alloc());
  for (std::size_t index = 0; index < frames.size(); ++index) {
    Owned<heif_image> image = rgbImage(frames[index]);
    if (!image) return nullptr;
    heif_image_handle* madeHandle = nullptr;
    error = heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(), &madeHandle);
    Owned<heif_image_handle> handle(madeHandle);
    if (error.code != heif_error_Ok) return fail("heif_context_encode_image", error);
    // Later images need no more than encoding: they stay in the context when their handles are
    // released at the end of the round. Their order matters, because the table's rows name images
    // by index.
    if (index != 0) continue;
    error = heif_context_set_primary_image(context.get(), handle.get());
    if (error.code != heif_error_Ok) return fail("heif_context_set_primary_image", error);
    error = heif_context_add_XMP_metadata(context.get(), handle.get(), packet.data(),
                                          static_cast<int>(packet.size()));
    if (error.code != heif_error_Ok) return fail("heif_context_add_XMP_metadata", error);
  }
  return context;
}

}  // namespace

// A row such as (7, -90, 0) becomes {"i": 7, "a": -90, "z": 0}. An empty result means the encoding
// failed, and write takes it so.
std::vector<std::uint8_t> solarPropertyList(std::optional<double> latitude) {
  plist::Array rows;
  for (const Solar::Entry& entry : Solar::table(latitude))
    rows.push_back(plist::Dictionary{{"i", entry.i}, {"a", entry.alt}, {"z", entry.az}});
  const plist::Dictionary list{{"si", std::move(rows)}, {"ap", plist::Dictionary{{"l", light}, {"d", dark}}}};
  // Integers, reals and plain keys always encode.
  return plist::writeBinary(list).value_or(std::vector<std::uint8_t>{});
}

std::string xmpPacket(std::string_view solar) {
  // The three escaped bytes are the UTF-8 byte order mark, which XMP uses in the packet header to
  // show the text's encoding.
  std::string packet = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
  packet += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n";
  packet += " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
  packet += "  <rdf:Description rdf:about=\"\" xmlns:" + std::string(DESKTOP_PREFIX) + "=\"" +
            std::string(DESKTOP_NAMESPACE) + "\" " + std::string(DESKTOP_PREFIX) + ":solar=\"" +
            std::string(solar) + "\"/>\n";
  packet += " </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
  return packet;
}

bool write(const std::vector<draw::Bitmap>& frames, const std::filesystem::path& url,
           std::optional<double> latitude) {
  // The table refers to images 0 to 7, so a shorter list would leave rows pointing at nothing or
  // at the wrong moment. Wallpaper::frames leaves out a picture it could not make, and such a list
  // is refused here.
  if (frames.size() != 8) return false;
  for (const draw::Bitmap& frame : frames)
    if (frame.empty()) return false;
  // A folder that is not there fails before the long encoding, not after it.
  std::error_code missing;
  // A bare file name has an empty parent path and is refused as well, so the url needs a folder
  // part. The error_code overload reports failure without throwing.
  if (!std::filesystem::is_directory(url.parent_path(), missing)) {
    log::systemLog("Marquo wallpaper: no folder " + url.parent_path().string() + " to write the picture into",
                   log::Level::Error);
    return false;
  }
  const std::vector<std::uint8_t> list = solarPropertyList(latitude);
  if (list.empty()) return false;
  Owned<heif_context> context = encode(frames, xmpPacket(json::encodeBase64(list)));
  if (!context) return false;
  std::filesystem::path partial = url;
  // The partial file lies in the same folder, so the rename stays within one file system, and the
  // process id keeps two running processes apart: "a.heic" is written as "a.heic.partial-412" by
  // process 412.
  partial += ".partial-" + std::to_string(getpid());
  const heif_error error = heif_context_write_to_file(context.get(), partial.c_str());
  std::error_code ignored;
  if (error.code != heif_error_Ok) {
    // Clears away what was written so far; an error in removing it is ignored, since the write's
    // own failure is the one to report.
    std::filesystem::remove(partial, ignored);
    fail("heif_context_write_to_file " + partial.string(), error);
    return false;
  }
  std::error_code renamed;
  // Replaces a picture already at url in one step, so a reader finds either the old file or the
  // complete new one.
  std::filesystem::rename(partial, url, renamed);
  if (renamed) {
    std::filesystem::remove(partial, ignored);
    log::systemLog("Marquo wallpaper: cannot move the picture to " + url.string() + ": " + renamed.message(),
                   log::Level::Error);
    return false;
  }
  return true;
}

}  // namespace marquo::installer::Wallpaper

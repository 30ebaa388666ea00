/*
 * Builds one desktop entry for the wallpaper store by changing a copy of the existing entry, so
 * keys it does not touch survive. The picture's url goes into a small property list that is
 * encoded to binary and nested as data inside the image choice.
 */
#include "installer/install/selection.h"
#include "installer/wallpaper/placement.h"
#include "platform/plist/property_list.h"

namespace marquo::installer::Wallpaper {

plist::Dictionary entry(const plist::Value* existing, const std::filesystem::path& url,
                        const plist::Value& idle, plist::Date now) {
  const plist::Dictionary* kept = existing ? existing->as<plist::Dictionary>() : nullptr;
  plist::Dictionary made = kept ? *kept : plist::Dictionary{};
  const plist::Dictionary configuration{{"type", "imageFile"},
                                        {"url", plist::Dictionary{{"relative", Install::fileUrl(url)}}}};
  // Plain ASCII keys and a UTF-8 path always encode.
  const plist::Dictionary choice{{"Configuration", plist::writeBinary(configuration).value_or(plist::Data{})},
                                 {"Files", plist::Array{}},
                                 {"Provider", IMAGE_PROVIDER}};
  const plist::Dictionary content{{"Choices", plist::Array{choice}}, {"Shuffle", "$null"}};
  made.set("Desktop", plist::Dictionary{{"Content", content}, {"LastSet", now}, {"LastUse", now}});
  // An idle choice already in the entry wins over the one passed in, so setting the desktop leaves
  // it alone.
  if (!made.contains("Idle")) made.set("Idle", idle);
  made.set("Type", "individual");
  made.remove("Linked");
  return made;
}

}  // namespace marquo::installer::Wallpaper

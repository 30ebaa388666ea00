#pragma once
// Font keys ("Jost", "SairaB", "CJK") to font descriptors, and fonts with cascade lists made
// from lists of keys: the only place where the engine touches font files. The bundle is the
// one the caller's resources came from (Resources).
//
// A key of the font table reads its file from the bundle's "fonts" folder (or the top of the
// resources) without registering it; any other key, or a key whose file is missing or no
// font, is a font by name: the system table's name for it, else the key itself, resolved
// through the system's fonts and the bundle's "fonts.conf" aliases. Nothing fails.
//
// Any thread may call. One lock guards the descriptor cache for the whole of a lookup, font
// file reading included, so each key's descriptor is made once per process and bundle folder.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources/bundle.h"
#include "platform/text/descriptor.h"
#include "platform/text/font.h"

namespace marquo::FontFiles {

// Font key to the file name the bundle carries in "fonts" (35 entries).
const std::map<std::string, std::string, std::less<>>& files();
// Font key to the name of a font installed with the system (3 entries).
const std::map<std::string, std::string, std::less<>>& system();

// The descriptor for a key of `bundle`; cached for the life of the process by the bundle's
// folder and the key.
text::Descriptor descriptor(const Bundle& bundle, std::string_view key);

// A font at `size` points whose primary face is the first key's descriptor and whose cascade
// list is the descriptors of the other keys, in order (empty for one key). `keys` holds at
// least one key. A new font each call.
text::Font font(const Bundle& bundle, const std::vector<std::string>& keys, double size);

}  // namespace marquo::FontFiles

#pragma once
// Font keys ("Jost", "SairaB", "CJK") to font descriptors, and fonts with cascade lists made
// from lists of keys: the only place where the engine touches font files. Also the engine's
// resource bundle, where every resource the engine carries is looked up.
//
// A key of the font table reads its file from the bundle's "fonts" folder (or the top of the
// resources) without registering it; any other key, or a key whose file is missing or no
// font, is a font by name: the system table's name for it, else the key itself, resolved
// through the system's fonts and the bundle's "fonts.conf" aliases. Nothing fails.
//
// Any thread may call. One lock guards the descriptor cache for the whole of a lookup, font
// file reading included, so each key's descriptor is made once per process; a cached key
// keeps its descriptor when the bundle changes later.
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

// The descriptor for a key; cached for the life of the process.
text::Descriptor descriptor(std::string_view key);

// A font at `size` points whose primary face is the first key's descriptor and whose cascade
// list is the descriptors of the other keys, in order (empty for one key). `keys` holds at
// least one key. A new font each call.
text::Font font(const std::vector<std::string>& keys, double size);

// The engine's resource bundle: by default the bundle holding the engine library; replaced
// by the engine's owner (the installer points it at the plug-in bundle).
Bundle bundle();
void setBundle(Bundle bundle);

}  // namespace marquo::FontFiles

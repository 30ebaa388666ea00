#pragma once
// The saver's words: the interface language that its texts, the link and the city names use.
#include <string>

namespace marquo::Words {

// The two-letter interface language: the first two characters of the user's first preferred
// language when they are "ko", "en", "ja", "de" or "es", else "en" (also when the system names
// no preferred language). No effect; reads the user's settings at every call.
std::string lang();

}  // namespace marquo::Words

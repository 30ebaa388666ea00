#pragma once
// The tables behind `Words`: language code to texts. Made on first use, never changed.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "saver/words/words.h"

namespace marquo::Words {

const std::map<std::string, Words>& all();
const std::map<std::string, TextWords>& textWords();
const std::map<std::string, PlaceWords>& placeWords();
// The single labels and the motion names hold no English entry: English is their fallback.
const std::map<std::string, std::string>& musicWord();
const std::map<std::string, std::string>& weatherWord();
const std::map<std::string, std::string>& volumeWord();
const std::map<std::string, std::string>& realWord();
const std::map<std::string, std::string>& motionWord();
const std::map<std::string, std::array<std::string, 2>>& motionNames();

}  // namespace marquo::Words

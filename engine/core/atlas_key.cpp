/*
 * Joins the values an atlas depends on into one text, so that a change shows up in a plain string
 * comparison. The day and weather parts are written only when present.
 */
#include "engine/core/atlas_key.h"

#include "platform/json/number_text.h"

namespace marquo {

void AtlasKey::writeInto(std::string& out) const {
  out.reserve(160);
  out.assign(effect);
  for (double value : {w, h, blur, plane}) {
    out += '|';
    appendNumber(out, value);
  }
  if (day) {
    out += '|';
    appendNumber(out, day->moon);
    out += day->right ? "|true" : "|false";
  }
  if (weather) {
    out += "|wx|";
    appendNumber(out, grid[0]);
    out += ',';
    appendNumber(out, grid[1]);
    out += '|';
    out += weather->key();
  }
  if (day) {
    out += '|';
    appendNumber(out, day->rise);
    out += '|';
    appendNumber(out, day->set);
    out += '|';
    appendNumber(out, offset);
  }
}

std::string AtlasKey::text() const {
  std::string out;
  writeInto(out);
  return out;
}

bool AtlasKey::isOf(std::string_view key, std::string_view effect) {
  // The size test keeps the index below in range, and the bar stops "sky" from matching a key that
  // begins "skyline|".
  return key.size() > effect.size() && key.compare(0, effect.size(), effect) == 0 &&
         key[effect.size()] == '|';
}

}  // namespace marquo

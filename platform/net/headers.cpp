/*
 * Keeps header fields in a plain list, so repeated names are all stored, and finds one by a
 * linear, case-blind search.
 */
#include "platform/net/headers.h"

#include <algorithm>

namespace marquo::net {

namespace {

char lowerAscii(char letter) {
  // 'A' (65) plus 32 is 'a' (97); other bytes pass unchanged, whatever the locale.
  return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter + 32) : letter;
}

}  // namespace

bool sameFieldName(std::string_view left, std::string_view right) {
  return std::ranges::equal(left, right, [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

void Headers::add(std::string name, std::string value) {
  mFields.push_back({std::move(name), std::move(value)});
}

std::optional<std::string> Headers::value(std::string_view name) const {
  for (const Header& field : mFields) {
    if (sameFieldName(field.name, name)) return field.value;
  }
  return std::nullopt;
}

}  // namespace marquo::net

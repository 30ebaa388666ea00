#pragma once
// A record field that names one of a fixed set of choices ("swing", "sky", "pulse") and is kept
// as an enum, read from its text when a document is decoded and written back as that text.
//
// Each enum E used here has an `Other` value and, in its own namespace, a table of every other
// value with its text:
//   constexpr std::span<const WireText<E>> wireTexts(E);
// A text the table does not hold reads as `Other` and is kept as it was read, so that a
// document written by a newer peer re-encodes byte for byte and the engine treats the value as
// it treats any name it does not know. `WireEnum(E::Other)` stands for the empty text.
#include <span>
#include <string>
#include <string_view>

#include "platform/json/json.h"

namespace marquo {

template <class E>
struct WireText {
  E value;
  std::string_view text;
};

template <class E>
class WireEnum {
 public:
  // Not explicit, so that a field is set from a value: `block.motion = TextMotion::Slide`.
  constexpr WireEnum(E value) : mValue(value) {}

  // The value that `text` names; `Other`, keeping the text, when no value has that text.
  static WireEnum read(std::string_view text) {
    for (const WireText<E>& entry : wireTexts(E{}))
      if (entry.text == text) return WireEnum(entry.value);
    WireEnum other(E::Other);
    other.mOther = text;
    return other;
  }

  E value() const { return mValue; }

  // The text written for the value: the table's, or for `Other` the text that was read.
  std::string_view text() const {
    for (const WireText<E>& entry : wireTexts(E{}))
      if (entry.value == mValue) return entry.text;
    return mOther;
  }

  bool operator==(const WireEnum&) const = default;
  bool operator==(E value) const { return mValue == value; }

 private:
  E mValue;
  std::string mOther;  // the text read for `Other`; empty for every known value
};

// A JSON text: any text reads, a value of another JSON type fails as for a text field.
template <class E>
bool fromJson(const json::Value& value, WireEnum<E>& out) {
  std::string text;
  if (!json::fromJson(value, text)) return false;
  out = WireEnum<E>::read(text);
  return true;
}

template <class E>
json::Value toJson(const WireEnum<E>& field) {
  return std::string(field.text());
}

}  // namespace marquo

#include "platform/text/attributed_text.h"

#include <unicode/utf8.h>

namespace marquo::text {

void AttributedText::append(std::string_view utf8, const Font& font, const draw::Color& color) {
  std::u32string scalars;
  scalars.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  int32_t length = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    scalars.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  if (scalars.empty()) return;
  mLength += scalars.size();
  mPieces.push_back({std::move(scalars), font, color});
}

void AttributedText::kernLast(double kern) {
  if (mLength == 0) return;
  mKerns[mLength - 1] = kern;
}

}  // namespace marquo::text

/*
 * Decodes each piece on append and keeps a running character count, from which kernLast gets its
 * key.
 */
#include "platform/text/attributed_text.h"

#include "platform/text/utf8.h"

namespace marquo::text {

void AttributedText::append(std::string_view text, const Font& font, const draw::Color& color) {
  std::u32string decoded = scalars(text);
  if (decoded.empty()) return;
  mLength += decoded.size();
  mPieces.push_back({std::move(decoded), font, color});
}

void AttributedText::kernLast(double kern) {
  if (mLength == 0) return;
  // After "ab" and "c" the key is 2; calling again before more text replaces the value.
  mKerns[mLength - 1] = kern;
}

}  // namespace marquo::text

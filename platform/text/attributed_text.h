#pragma once
// Text to shape into one line: pieces of text, each with a font and a colour, and kern values
// on single characters. Characters are Unicode scalar values, counted from the start of the
// whole text; invalid UTF-8 reads as U+FFFD.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/color.h"
#include "platform/text/font.h"

namespace marquo::text {

class AttributedText {
 public:
  struct Piece {
    std::u32string text;
    Font font;
    draw::Color color;
  };

  // Appends a piece; an empty text adds nothing.
  void append(std::string_view text, const Font& font, const draw::Color& color);
  // Sets the kern of the last character so far: its advance grows by `kern` points (a negative
  // kern narrows the space after it). Nothing when the text is empty.
  void kernLast(double kern);

  const std::vector<Piece>& pieces() const { return mPieces; }
  // The kern of each kerned character, by character index.
  const std::map<std::size_t, double>& kerns() const { return mKerns; }
  std::size_t length() const { return mLength; }
  bool empty() const { return mLength == 0; }

 private:
  std::vector<Piece> mPieces;
  std::map<std::size_t, double> mKerns;
  std::size_t mLength = 0;
};

}  // namespace marquo::text

/*
 * Checks base64 in both directions against fixed pairs, and that decoding answers malformed text
 * with an empty optional.
 */
#include "platform/json/base64.h"

#include <gtest/gtest.h>

namespace marquo::json {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  // The last pair gives its length, since a view made from the literal alone would end before the
  // NUL byte.
  const std::pair<std::string_view, std::string_view> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string_view("\xFF\xFE\x00", 3), "//4A"},
  };
  for (const auto& [plain, text] : vectors) {
    SCOPED_TRACE(text);
    EXPECT_EQ(encodeBase64(bytes(plain)), text);
    EXPECT_EQ(decodeBase64(text), bytes(plain));
  }
}

TEST(Base64, RefusesMalformedText) {
  // Missing or misplaced padding, a foreign character and a trailing newline each refuse the whole
  // text.
  for (std::string_view text : {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v!A==", "Zm=v", "Zm9v\n"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(decodeBase64(text).has_value());
  }
}

}  // namespace
}  // namespace marquo::json

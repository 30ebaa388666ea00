// JSON text from outside that the reader must refuse whole: nesting that would exhaust the
// stack, and bytes after a NUL that the reader would never look at.
#include <string>

#include <gtest/gtest.h>

#include "platform/json/json.h"

namespace marquo {
namespace {

std::string nested(std::size_t depth, const std::string& open = "[", const std::string& close = "]") {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(JsonHostileText, NestingDeeperThanTheLimitIsRefusedWithAClearError) {
  const std::string deepObjects = [] {
    std::string text;
    for (int i = 0; i < 80000; ++i) text += "{\"a\":";
    text += "1";
    for (int i = 0; i < 80000; ++i) text += "}";
    return text;
  }();
  const std::string texts[] = {
      "{\"unknown\":" + nested(80000) + ",\"blocks\":[],\"programs\":[]}",
      deepObjects,
      nested(json::MAX_DEPTH + 1),
      // Unclosed nesting is refused as deep before the reader finds it unfinished.
      std::string(100000, '['),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    std::string failure;
    EXPECT_EQ(json::parseValue(text, &failure), std::nullopt);
    EXPECT_NE(failure.find("nested deeper than 256 levels"), std::string::npos) << failure;
  }
}

TEST(JsonHostileText, NestingUpToTheLimitAndBracketsInTextsAreRead) {
  EXPECT_NE(json::parseValue(nested(json::MAX_DEPTH)), std::nullopt);
  EXPECT_NE(json::parseValue(nested(json::MAX_DEPTH / 2, "{\"k\":[", "]}")), std::nullopt);
  // Brackets and escaped quotes inside strings do not nest.
  const std::string text = "[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]";
  const auto value = json::parseValue(text);
  ASSERT_NE(value, std::nullopt);
  EXPECT_EQ((*value)[0].get<std::string>().size(), 2001u);
}

TEST(JsonHostileText, ANulByteAnywhereRefusesTheText) {
  using namespace std::string_literals;
  const std::string texts[] = {
      "{\"blocks\":[],\"programs\":[]}\0garbage"s,
      "{\"blocks\":[],\"programs\":[]}\0"s,
      "\0{}"s,
      "[\"a\0b\"]"s,
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    std::string failure;
    EXPECT_EQ(json::parseValue(text, &failure), std::nullopt);
    EXPECT_NE(failure.find("NUL byte"), std::string::npos) << failure;
  }
  // The same garbage without the NUL is refused too, and the text alone is read.
  EXPECT_EQ(json::parseValue("{}garbage"), std::nullopt);
  EXPECT_NE(json::parseValue("{}"), std::nullopt);
}

}  // namespace
}  // namespace marquo

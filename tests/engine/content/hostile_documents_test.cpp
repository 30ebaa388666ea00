// Sign documents and the engine's resource files as another process or the network might hand
// them over: nested too deep to copy on the stack, or with bytes after a NUL.
#include <string>

#include <gtest/gtest.h>

#include "engine/content/document.h"
#include "engine/content/strings.h"
#include "engine/effects/sky/solar.h"
#include "engine/text/hangul_drawn.h"
#include "platform/json/json.h"

namespace marquo {
namespace {

std::string deepList(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(HostileDocuments, DeepNestingUnderAnUnknownKeyIsRefusedNotCopiedOnTheStack) {
  const std::string text = "{\"unknown\":" + deepList(80000) + ",\"blocks\":[],\"programs\":[]}";
  std::string failure;
  EXPECT_EQ(json::parse<Library>(text, &failure), std::nullopt);
  EXPECT_NE(failure.find("nested deeper"), std::string::npos) << failure;
  // The same document without the deep value is a library.
  EXPECT_NE(json::parse<Library>("{\"unknown\":[[1]],\"blocks\":[],\"programs\":[]}"), std::nullopt);
}

TEST(HostileDocuments, ADocumentFollowedByANulAndGarbageIsRefused) {
  using namespace std::string_literals;
  std::string failure;
  EXPECT_EQ(json::parse<Library>("{\"blocks\":[],\"programs\":[]}\0garbage"s, &failure), std::nullopt);
  EXPECT_NE(failure.find("NUL byte"), std::string::npos) << failure;
}

TEST(HostileDocuments, ResourceFilesNestedTooDeepOrWithANulGiveTheirEmptyTables) {
  using namespace std::string_literals;
  const std::string zones = "{\"x\":" + deepList(80000) + ",\"A/B\":[1,2,3]}";
  const std::string hangul = "{\"x\":" + deepList(80000) + ",\"A\":\"AQI=\"}";
  const std::string strings = "{\"x\":" + deepList(80000) + ",\"en\":{\"unit\":\"{{n}}d \"}}";
  EXPECT_TRUE(Sky::parseZones(zones).empty());
  EXPECT_TRUE(HangulDrawn::parse(hangul).empty());
  EXPECT_EQ(Strings::parse(strings), std::nullopt);
  EXPECT_TRUE(Sky::parseZones("{\"A/B\":[1,2,3]}\0{"s).empty());
  EXPECT_TRUE(HangulDrawn::parse("{\"A\":\"AQI=\"}\0{"s).empty());
  EXPECT_EQ(Strings::parse("{\"en\":{}}\0{"s), std::nullopt);
  // Well-formed tables are read.
  EXPECT_EQ(Sky::parseZones("{\"A/B\":[1,2,3]}").size(), 1u);
  EXPECT_EQ(HangulDrawn::parse("{\"A\":\"AQI=\"}").size(), 1u);
  EXPECT_NE(Strings::parse("{\"en\":{\"unit\":\"{{n}}d \"}}"), std::nullopt);
}

}  // namespace
}  // namespace marquo

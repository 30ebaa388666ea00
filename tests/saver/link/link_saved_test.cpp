#include "saver/link/link_saved.h"

#include <gtest/gtest.h>

#include "platform/json/json.h"

namespace marquo {
namespace {

// A valid stored state; each case below changes one thing in it.
constexpr std::string_view VALID =
    R"({"linked":true,"rev":7,"docs":{"a":{"kind":"block","body":"eyJpZCI6ImEifQ=="}},)"
    R"("play":"eyJraW5kIjoib2ZmIn0=","code":"ABC123","codeUntil":1714564800.5})";

TEST(LinkSaved, ReadsItsStoredFormAndWritesItBackWithoutTheToken) {
  LinkSaved saved;
  saved.token = "secret-token";
  saved.linked = true;
  saved.rev = 12;
  saved.docs["b1"] = LinkDoc{"block", R"({"id":"b1"})"};
  saved.docs["p1"] = LinkDoc{"program", std::string("\x00\xFF", 2)};
  saved.settings = R"({"dots":4})";
  saved.codeUntil = 99.25;
  const std::string bytes = saved.stored();
  EXPECT_EQ(bytes.find("secret-token"), std::string::npos);
  EXPECT_EQ(bytes.find("token"), std::string::npos);

  const json::Value object = *json::parseValue(bytes);
  EXPECT_EQ(object["docs"]["b1"]["body"], "eyJpZCI6ImIxIn0=");  // the body as Base64
  EXPECT_EQ(object["settings"], "eyJkb3RzIjo0fQ==");
  EXPECT_FALSE(object.contains("play"));
  EXPECT_FALSE(object.contains("code"));

  const std::optional<LinkSaved> back = LinkSaved::fromStored(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_FALSE(back->token.has_value());
  EXPECT_TRUE(back->linked);
  EXPECT_EQ(back->rev, 12);
  EXPECT_EQ(back->docs, saved.docs);
  EXPECT_EQ(back->settings, saved.settings);
  EXPECT_FALSE(back->play.has_value());
  EXPECT_DOUBLE_EQ(back->codeUntil, 99.25);
}

TEST(LinkSaved, ReadsAnOlderStateThatCarriesTheTokenAndIgnoresUnknownKeys) {
  std::string text(VALID);
  text.insert(1, R"("token":"old-token","extra":[1,2],)");
  const std::optional<LinkSaved> saved = LinkSaved::fromStored(text);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->token, "old-token");
  EXPECT_EQ(saved->docs.at("a"), (LinkDoc{"block", R"({"id":"a"})"}));
  EXPECT_EQ(saved->play, R"({"kind":"off"})");
  EXPECT_EQ(saved->code, "ABC123");
  EXPECT_EQ(saved->rev, 7);
}

TEST(LinkSaved, AnyMissingOrMistypedKeyMakesTheWholeStateUnreadable) {
  const std::pair<std::string_view, std::string_view> replacements[] = {
      {R"("linked":true,)", ""},                                       // "linked" missing
      {R"("rev":7,)", ""},                                             // "rev" missing
      {R"(,"codeUntil":1714564800.5)", ""},                            // "codeUntil" missing
      {R"("linked":true)", R"("linked":"true")"},                      // a string for a boolean
      {R"("linked":true)", R"("linked":null)"},                        // null for a required key
      {R"("rev":7)", R"("rev":7.5)"},                                  // not an integer
      {R"("rev":7)", R"("rev":true)"},                                 // a boolean for an integer
      {R"("rev":7)", R"("rev":"7")"},                                  // a string for an integer
      {R"("codeUntil":1714564800.5)", R"("codeUntil":"soon")"},        // a string for a number
      {R"("code":"ABC123")", R"("code":123456)"},                      // a number for a string
      {R"("play":"eyJraW5kIjoib2ZmIn0=")", R"("play":"not base64")"},  // bytes that do not decode
      {R"("play":"eyJraW5kIjoib2ZmIn0=")", R"("play":{"kind":"off"})"},
      {R"("kind":"block",)", ""},                                       // a document without kind
      {R"("body":"eyJpZCI6ImEifQ==")", R"("body":"eyJpZCI6ImEifQ")"},   // body Base64 unpadded
      {R"({"a":{"kind":"block","body":"eyJpZCI6ImEifQ=="}})", "[]"},    // docs not an object
      {R"("codeUntil":1714564800.5})", R"("codeUntil":1714564800.5)"},  // broken JSON
  };
  ASSERT_TRUE(LinkSaved::fromStored(VALID).has_value());
  for (const auto& [from, to] : replacements) {
    std::string text(VALID);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    SCOPED_TRACE(text);
    EXPECT_FALSE(LinkSaved::fromStored(text).has_value());
  }
  EXPECT_FALSE(LinkSaved::fromStored("[]").has_value());
  EXPECT_FALSE(LinkSaved::fromStored("").has_value());
}

}  // namespace
}  // namespace marquo

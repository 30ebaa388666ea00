// Objects keep their keys in insertion order, and growing or shrinking one moves its members:
// nothing nested inside a member is copied, however deep it is.
#include <string>

#include <gtest/gtest.h>

#include "platform/json/json.h"

namespace marquo {
namespace {

using json::Value;

std::string nestedLists(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

std::string keyName(int i) {
  return "key" + std::to_string(i);
}

TEST(JsonObjectMembers, GrowingOrShrinkingAnObjectMovesItsMembersWithoutCopyingThem) {
  Value object = Value::object();
  object["first"] = 0;
  object["list"] = Value::array({1, 2, 3});
  object["text"] = std::string(100, 'x');  // long enough to live on the heap
  // Where the members' contents live now: a copy would put them somewhere new.
  const Value::array_t* list = &object["list"].get_ref<const Value::array_t&>();
  const Value* firstItem = &object["list"][0];
  const char* text = object["text"].get_ref<const std::string&>().data();
  const auto inPlace = [&] {
    return &object.at("list").get_ref<const Value::array_t&>() == list &&
           &object.at("list")[0] == firstItem &&
           object.at("text").get_ref<const std::string&>().data() == text;
  };

  for (int i = 0; i < 2000; ++i) object[keyName(i)] = i;
  EXPECT_TRUE(inPlace()) << "after growing";
  object.erase("first");
  EXPECT_TRUE(inPlace()) << "after removing a key before them";
  object.erase(object.find("key0"), object.find("key5"));
  for (int i = 2000; i < 4000; ++i) object[keyName(i)] = i;
  EXPECT_TRUE(inPlace()) << "after removing a range and growing again";

  EXPECT_EQ(object.size(), 2u + 4000u - 5u);
  EXPECT_EQ(object.begin().key(), "list");
  EXPECT_EQ(std::next(object.begin(), 2).key(), "key5");
  EXPECT_EQ(object["key3999"], 3999);
}

TEST(JsonObjectMembers, ADeepValueBeforeManyKeysIsReadAndWrittenWhole) {
  // The shape of a document with a deep value under an unknown key before the known keys.
  std::string text = "{\"unknown\":" + nestedLists(json::MAX_DEPTH - 1);
  for (int i = 0; i < 5000; ++i) text += ",\"" + keyName(i) + "\":" + std::to_string(i);
  text += "}";

  const std::optional<Value> value = json::parseValue(text);
  ASSERT_NE(value, std::nullopt);
  EXPECT_EQ(value->size(), 5001u);
  EXPECT_EQ(value->begin().key(), "unknown");
  EXPECT_EQ((*value)["key4999"], 4999);
  EXPECT_EQ(json::dump(*value), text);

  // Growing a built object holding the same deep value keeps it whole too.
  Value built = Value::object();
  built["unknown"] = *json::parseValue(nestedLists(json::MAX_DEPTH - 1));
  for (int i = 0; i < 5000; ++i) built[keyName(i)] = i;
  EXPECT_EQ(built, *value);
}

TEST(JsonObjectMembers, KeyOrderDuplicatesAndRemovalAsTheReaderAndWriterKeepThem) {
  const struct {
    const char* name;
    const char* text;
    const char* written;
  } cases[] = {
      {"insertion order, not sorted", R"({"b":1,"a":2,"c":3})", R"({"b":1,"a":2,"c":3})"},
      {"a repeated key: last value, first place", R"({"b":1,"a":2,"b":3})", R"({"b":3,"a":2})"},
      {"repeated inside a nested object", R"({"o":{"x":1,"y":2,"x":[2]}})", R"({"o":{"x":[2],"y":2}})"},
      {"empty objects", R"({"o":{},"p":[{}]})", R"({"o":{},"p":[{}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Value> value = json::parseValue(c.text);
    ASSERT_NE(value, std::nullopt);
    EXPECT_EQ(json::dump(*value), c.written);
  }

  // Built in code: a repeated key keeps its first value; removal keeps the others' order.
  Value built = {{"k", 1}, {"j", 2}, {"k", 3}, {"m", 4}};
  EXPECT_EQ(json::dump(built), R"({"k":1,"j":2,"m":4})");
  EXPECT_FALSE(built.emplace("j", 9).second);
  built.erase("k");
  built["a"] = 5;
  EXPECT_EQ(json::dump(built), R"({"j":2,"m":4,"a":5})");
  EXPECT_EQ(built.erase("missing"), 0u);

  // Lookup by any text form; equality follows order.
  EXPECT_TRUE(built.contains(std::string_view("m")));
  EXPECT_EQ(built.count("a"), 1u);
  EXPECT_EQ(built.at(std::string("j")), 2);
  EXPECT_EQ(built.find("missing"), built.end());
  EXPECT_NE(built, (Value{{"m", 4}, {"j", 2}, {"a", 5}}));
  EXPECT_EQ(built, (Value{{"j", 2}, {"m", 4}, {"a", 5}}));
}

}  // namespace
}  // namespace marquo

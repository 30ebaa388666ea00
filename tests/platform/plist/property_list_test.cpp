/*
 * Checks the property list reader and binary writer against Python's plistlib as an independent
 * judge. A sample written by plistlib is read into a tree, written again as binary and handed back
 * to plistlib, and the two readings must match in values and key order. Trees built in code take
 * the second half of that path and are also read back by the reader under test. Further tests
 * cover input that must be refused and the ordering and equality of Dictionary.
 */
#include "platform/plist/property_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/fakes/plistlib.h"
#include "tests/temporary_folder.h"

namespace marquo::plist {
namespace {

namespace fs = std::filesystem;

// A tree with every kind the system store may carry, written by plistlib in both forms.
constexpr const char* WRITE_SAMPLE = R"(
import datetime, plistlib, sys
e = datetime.datetime(2001, 1, 1)
sample = {
    "zeta": "first key, kept first",
    "text": "Marquo! → „Eigene“ ［カスタム］ 화면 😀",
    "negative": -42, "large": 9223372036854775807, "smallest": -9223372036854775808,
    "real": -1.25, "yes": True, "no": False,
    "dates": [e + datetime.timedelta(seconds=s) for s in (0.5, -0.5, -1.25, 1e9 + 0.000001, -3e9)]
             + [datetime.datetime(4001, 1, 1, 0, 0, 0, 123456)],
    "data": bytes([0, 1, 2, 255]), "empty": b"",
    "nested": {"list": [1, "two", {"three": []}], "dict": {}},
}
if sys.argv[2] == "binary":
    sample["uid"] = plistlib.UID(7)  # keyed-archive identifiers exist in binary files only
with open(sys.argv[1], "wb") as f:
    plistlib.dump(sample, f, fmt=plistlib.FMT_BINARY if sys.argv[2] == "binary" else plistlib.FMT_XML)
)";

// Stream buffer iterators deliver raw bytes without skipping whitespace. A file that cannot be
// opened gives an empty vector, which read() refuses.
std::vector<std::uint8_t> fileBytes(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Truncates first, so nothing of a longer earlier file can remain behind the new bytes.
void writeFile(const fs::path& file, std::span<const std::uint8_t> bytes) {
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

class PropertyList : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(mTemporary.path().empty()); }

  testing::TemporaryFolder mTemporary;
  // Must stay below mTemporary, since members are initialised in declaration order and this one
  // calls it.
  const fs::path& mFolder = mTemporary.path();
};

TEST_F(PropertyList, EveryKindSurvivesReadingAndWritingBinaryAsPlistlibSeesIt) {
  // Only the input form varies; the output is binary in both rounds, so the XML round also covers
  // conversion.
  for (const std::string form : {"binary", "xml"}) {
    SCOPED_TRACE(form);
    const fs::path input = mFolder / ("sample." + form);
    ASSERT_TRUE(testing::runPython(WRITE_SAMPLE, {input.string(), form}));
    const auto tree = read(fileBytes(input));
    ASSERT_TRUE(tree);
    const auto written = writeBinary(*tree);
    ASSERT_TRUE(written);
    // Guards the eight-byte slice taken on the next line.
    ASSERT_GE(written->size(), 8u);
    EXPECT_EQ(std::string(written->begin(), written->begin() + 8), "bplist00");
    const fs::path output = mFolder / ("written-from-" + form);
    writeFile(output, *written);

    const auto original = testing::readWithPlistlib(input);
    const auto again = testing::readWithPlistlib(output);
    // If plistlib failed on both files, two null results would compare equal, so the original is
    // checked first.
    ASSERT_FALSE(original.is_null());
    EXPECT_EQ(again, original);
    // Comparing the dumped text adds the order of keys to the comparison of values.
    EXPECT_EQ(again.dump(), original.dump()) << "keys keep their order";
    if (form == "binary") {
      // The second date is half a second before the start of 2001, so it lies on the negative side
      // of the format's epoch. It is checked for binary alone because plistlib writes XML dates in
      // whole seconds.
      EXPECT_EQ(again["dates"][1], "date:2000-12-31T23:59:59.500000");
    }
    EXPECT_EQ(again["negative"], "integer:-42");
  }
}

TEST_F(PropertyList, TreeBuiltInCodeIsWrittenAsPlistlibReadsIt) {
  // Gives 2026-12-27 01:00:00.000250, with microseconds that must survive the conversion to a
  // floating-point number of seconds.
  const auto moment = Date::fromSystem(std::chrono::sys_days(std::chrono::year(2026) / 12 / 27) +
                                       std::chrono::hours(1) + std::chrono::microseconds(250));
  // Key b stands before a on purpose: a writer that sorted its keys would fail the text comparison
  // below.
  const Value tree = Dictionary{
      {"b", Array{Value(1), Value(-7), Value("$null"), Value(true)}},
      {"a", Dictionary{{"when", moment}, {"bytes", Data{0xde, 0xad}}, {"real", 0.5}}},
  };
  const auto written = writeBinary(tree);
  ASSERT_TRUE(written);
  writeFile(mFolder / "tree.plist", *written);
  // The helper renders each scalar as its kind and value, so the integer 1 and the boolean true
  // cannot be confused.
  const json::Value expected = {
      {"b", {"integer:1", "integer:-7", "string:$null", "bool:true"}},
      {"a", {{"when", "date:2026-12-27T01:00:00.000250"}, {"bytes", "data:dead"}, {"real", "real:0.5"}}},
  };
  EXPECT_EQ(testing::readWithPlistlib(mFolder / "tree.plist").dump(), expected.dump());
  EXPECT_EQ(read(*written), tree);
}

TEST_F(PropertyList, RefusesWhatIsNoPropertyListAndWhatItCannotWrite) {
  const auto binary = writeBinary(Dictionary{{"a", 1}});
  ASSERT_TRUE(binary);
  // A binary property list ends in a trailer that locates its contents, so losing three bytes at
  // the end damages that trailer.
  const std::vector<std::uint8_t> truncated(binary->begin(), binary->end() - 3);

  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } unreadable[] = {
      {"empty", {}},
      {"not a property list", bytesOf(std::string_view("hello, world"))},
      {"truncated binary", truncated},
      {"a dictionary that does not end", bytesOf(std::string_view("<plist><dict><key>a</key>"))},
  };
  for (const auto& input : unreadable) {
    SCOPED_TRACE(input.name);
    EXPECT_FALSE(read(input.bytes));
  }

  // Both trees can be held in memory but not written: the bytes ff fe are not valid UTF-8, and the
  // explicit length of 3 keeps the NUL inside the key.
  const struct {
    const char* name;
    Value tree;
  } unwritable[] = {
      {"text that is not UTF-8", Dictionary{{"a", std::string("\xff\xfe")}}},
      {"a key with a NUL", Dictionary{{std::string("a\0b", 3), 1}}},
  };
  for (const auto& input : unwritable) {
    SCOPED_TRACE(input.name);
    EXPECT_FALSE(writeBinary(input.tree));
  }
}

TEST(PlistDictionary, SetReplacesInPlaceAndEqualityIgnoresOrder) {
  Dictionary dictionary{{"one", 1}, {"two", 2}};
  // The value turns from an integer into a string, yet the key keeps its first place; the new key
  // three goes to the end.
  dictionary.set("one", "first");
  dictionary.set("three", 3.0);
  std::vector<std::string> keys;
  for (const Member& member : dictionary) keys.push_back(member.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(dictionary, (Dictionary{{"three", 3.0}, {"two", 2}, {"one", "first"}}));
  EXPECT_NE(dictionary, (Dictionary{{"three", 3}, {"two", 2}, {"one", "first"}}))
      << "a real is not an integer";
  EXPECT_TRUE(dictionary.remove("two"));
  // The key is already gone, so the second removal reports false and the size stays at 3 - 1 = 2.
  EXPECT_FALSE(dictionary.remove("two"));
  EXPECT_EQ(dictionary.size(), 2u);
}

}  // namespace
}  // namespace marquo::plist

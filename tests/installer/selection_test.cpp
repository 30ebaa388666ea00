/*
 * Checks how a saver is selected in a store that is held in memory. Install::selectIn changes the
 * tree in place from a choice record and a time passed in, so a table of stores before and after
 * can cover its walk through the entries. The last test follows the whole path: fileUrl makes the
 * address, choiceRecord wraps it, selectIn puts the record into the store and selectsSaver
 * recognises it again.
 */
#include "installer/install/selection.h"

#include <gtest/gtest.h>

#include "platform/plist/property_list.h"
#include "tests/fakes/plistlib.h"

namespace marquo::installer {
namespace {

using plist::Array;
using plist::Dictionary;
using plist::Value;

// The half second would expose a date cut to whole seconds.
const plist::Date NOW{788'000'000.5};
// selectIn stores the record as given, so a made-up one with a single key will do.
const Dictionary CHOICE{{"Provider", "test-choice"}};
const Dictionary OLD_CHOICE{{"Provider", "com.apple.wallpaper.choice.aerials"}};

// The idle entry the selection leaves: `content` with the choice, and the fresh "LastSet".
Dictionary chosenIdle(Dictionary idleEntry = {}, Dictionary content = {{"Shuffle", "$null"}}) {
  // set() replaces earlier choices, which leaves exactly one. The default arguments describe an
  // entry that had no usable Idle: Shuffle is then "$null".
  content.set("Choices", Array{Value(CHOICE)});
  idleEntry.set("Content", std::move(content));
  idleEntry.set("LastSet", NOW);
  return idleEntry;
}

TEST(InstallSelection, IdleAndDeepGiveEveryIdleEntryTheChoiceAndKeepTheRest) {
  // Holds Choices outside an Idle entry; a walk that replaced that key wherever it met it would
  // change this.
  const Dictionary desktop{{"Content", Dictionary{{"Choices", Array{Value(OLD_CHOICE)}}}}};
  // Has an Idle key of its own below Desktop, with a text as Content, so stepping into Desktop
  // would alter it.
  const Dictionary desktopWithIdle{{"Idle", Dictionary{{"Content", "kept"}}}, {"Type", "under desktop"}};
  // AllSpacesAndDisplays and a SystemDefault dictionary gain an Idle entry if they lack one; below
  // Displays and Spaces the key must be there already. Its presence counts and not its kind: D1
  // has Idle 0 and still gets the choice, while D2 has none and stays. S2 is an array, and arrays
  // are not searched, so the Idle inside it survives. Once an entry's Idle is set, the walk goes
  // no deeper into it, which keeps the Nested value.
  const struct {
    const char* name;
    Dictionary store;
    Dictionary expected;
  } cases[] = {
      {"an entry without Idle gets one with the default content",
       {{"AllSpacesAndDisplays", Dictionary{{"Type", "idle"}}}, {"Other", -5}},
       {{"AllSpacesAndDisplays", Dictionary{{"Type", "idle"}, {"Idle", chosenIdle()}}}, {"Other", -5}}},
      {"earlier choices go, Shuffle and other idle keys stay",
       {{"AllSpacesAndDisplays",
         Dictionary{
             {"Idle", Dictionary{{"Content", Dictionary{{"Choices", Array{Value(OLD_CHOICE), Value(1)}},
                                                        {"Shuffle", "$shuffle"}}},
                                 {"LastUse", NOW}}},
             {"Desktop", desktop}}}},
       {{"AllSpacesAndDisplays",
         Dictionary{{"Idle", chosenIdle(Dictionary{{"LastUse", NOW}}, Dictionary{{"Shuffle", "$shuffle"}})},
                    {"Desktop", desktop}}}}},
      {"an Idle or Content of another kind is started afresh",
       {{"AllSpacesAndDisplays", Dictionary{{"Idle", "odd"}}},
        {"SystemDefault", Dictionary{{"Idle", Dictionary{{"Content", Array{}}}}}}},
       {{"AllSpacesAndDisplays", Dictionary{{"Idle", chosenIdle()}}},
        {"SystemDefault", Dictionary{{"Idle", chosenIdle()}}}}},
      {"a SystemDefault that is no dictionary stays",
       {{"AllSpacesAndDisplays", Dictionary{}}, {"SystemDefault", "$null"}},
       {{"AllSpacesAndDisplays", Dictionary{{"Idle", chosenIdle()}}}, {"SystemDefault", "$null"}}},
      {"a SystemDefault dictionary gets an idle entry even without one",
       {{"AllSpacesAndDisplays", Dictionary{}}, {"SystemDefault", Dictionary{{"Type", "individual"}}}},
       {{"AllSpacesAndDisplays", Dictionary{{"Idle", chosenIdle()}}},
        {"SystemDefault", Dictionary{{"Type", "individual"}, {"Idle", chosenIdle()}}}}},
      {"displays with an Idle key get the choice, others and Desktop stay",
       {{"AllSpacesAndDisplays", Dictionary{}},
        {"Displays", Dictionary{{"D1", Dictionary{{"Idle", 0}, {"Desktop", desktopWithIdle}}},
                                {"D2", Dictionary{{"Desktop", desktopWithIdle}}},
                                {"Count", 2}}}},
       {{"AllSpacesAndDisplays", Dictionary{{"Idle", chosenIdle()}}},
        {"Displays", Dictionary{{"D1", Dictionary{{"Idle", chosenIdle()}, {"Desktop", desktopWithIdle}}},
                                {"D2", Dictionary{{"Desktop", desktopWithIdle}}},
                                {"Count", 2}}}}},
      {"each Space's Default and per-display entries get the choice",
       {{"AllSpacesAndDisplays", Dictionary{}},
        {"Spaces",
         Dictionary{{"S1", Dictionary{{"Default", Dictionary{{"Idle", Dictionary{}}, {"Type", "linked"}}},
                                      {"Displays", Dictionary{{"D1", Dictionary{{"Idle", Dictionary{}}}},
                                                              {"D2", Dictionary{{"Linked", true}}}}}}},
                    {"S2", Array{Value(Dictionary{{"Idle", Dictionary{}}})}}}}},
       {{"AllSpacesAndDisplays", Dictionary{{"Idle", chosenIdle()}}},
        {"Spaces",
         Dictionary{{"S1", Dictionary{{"Default", Dictionary{{"Idle", chosenIdle()}, {"Type", "linked"}}},
                                      {"Displays", Dictionary{{"D1", Dictionary{{"Idle", chosenIdle()}}},
                                                              {"D2", Dictionary{{"Linked", true}}}}}}},
                    {"S2", Array{Value(Dictionary{{"Idle", Dictionary{}}})}}}}}},
      {"an Idle key found below Idle is not walked into",
       {{"AllSpacesAndDisplays", Dictionary{}},
        {"Spaces",
         Dictionary{{"S1", Dictionary{{"Idle", Dictionary{{"Nested", Dictionary{{"Idle", 1}}}}}}}}}},
       {{"AllSpacesAndDisplays", Dictionary{{"Idle", chosenIdle()}}},
        {"Spaces", Dictionary{{"S1", Dictionary{{"Idle", chosenIdle(Dictionary{
                                                             {"Nested", Dictionary{{"Idle", 1}}}})}}}}}}},
  };
  for (const auto& input : cases) {
    SCOPED_TRACE(input.name);
    // selectIn works in place and the table is const, hence the copy.
    Dictionary store = input.store;
    EXPECT_TRUE(Install::selectIn(store, CHOICE, NOW));
    // Whole trees are compared, so a change at some unrelated key fails as well.
    EXPECT_EQ(store, input.expected);
  }
}

TEST(InstallSelection, AStoreWithoutAllSpacesAndDisplaysIsLeftAlone) {
  // The first store has an Idle below Spaces that would otherwise qualify. Returning false with
  // the tree unchanged means the check has to come before the first edit.
  for (const Dictionary& store : {Dictionary{{"Spaces", Dictionary{{"S", Dictionary{{"Idle", 1}}}}}},
                                  Dictionary{{"AllSpacesAndDisplays", "not a dictionary"}}}) {
    Dictionary changed = store;
    EXPECT_FALSE(Install::selectIn(changed, CHOICE, NOW));
    EXPECT_EQ(changed, store);
  }
}

TEST(InstallSelection, TheChoiceRecordNamesTheModuleAsAPercentEscapedFileAddress) {
  // Spaces become %20 and the slash at the end is dropped, so a folder has the same address
  // whether or not its path ends in a slash.
  const std::string module = Install::fileUrl("/home/x y/Library/Screen Savers/Marquo.saver/");
  EXPECT_EQ(module, "file:///home/x%20y/Library/Screen%20Savers/Marquo.saver");
  // é is two bytes in UTF-8, C3 and A9, and each is escaped by itself. A bare # or ? would end the
  // path of the address, and a bare % would read as the start of an escape.
  EXPECT_EQ(Install::fileUrl("/home/é#?%/a"), "file:///home/%C3%A9%23%3F%25/a");

  const auto record = Install::choiceRecord(module);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->size(), 3u);
  EXPECT_EQ(*record->find("Provider"), Value("com.apple.wallpaper.choice.screen-saver"));
  EXPECT_EQ(*record->find("Files"), Value(Array{}));
  // The configuration is a property list inside a property list: a data value holding a complete
  // binary one.
  const auto* configuration = record->find("Configuration")->as<plist::Data>();
  ASSERT_TRUE(configuration);
  EXPECT_EQ(std::string(configuration->begin(), configuration->begin() + 8), "bplist00");
  EXPECT_EQ(plist::read(*configuration), Value(Dictionary{{"module", Dictionary{{"relative", module}}}}));
  // Python builds the same tree from the address, which it gets as an argument.
  const auto written = testing::runPython(
      "import plistlib, sys\n"
      "value = {'module': {'relative': sys.argv[1]}}\n"
      "print(plistlib.dumps(value, fmt=plistlib.FMT_BINARY, sort_keys=False).hex())",
      {module});
  ASSERT_TRUE(written);
  std::string hex;
  // High half first and in lower case, as Python's hex() writes it: 0x62 becomes "62".
  for (const std::uint8_t byte : *configuration) {
    hex += "0123456789abcdef"[byte >> 4];
    hex += "0123456789abcdef"[byte & 15];
  }
  // print() ends its line, hence the added newline.
  EXPECT_EQ(hex + "\n", *written) << "the same bytes as plistlib's binary writer gives";

  Dictionary store{{"AllSpacesAndDisplays", Dictionary{}}};
  EXPECT_FALSE(Install::selectsSaver(store, module));
  ASSERT_TRUE(Install::selectIn(store, *record, NOW));
  EXPECT_TRUE(Install::selectsSaver(store, module));
  // The saver of another home has the same file name, so the folder in the address must count too.
  EXPECT_FALSE(
      Install::selectsSaver(store, Install::fileUrl("/home/other/Library/Screen Savers/Marquo.saver")));
}

}  // namespace
}  // namespace marquo::installer

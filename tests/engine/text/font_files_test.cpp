/*
 * Checks how font keys become descriptors and fonts. A key is looked up as a file of the given
 * bundle, and where no usable file is found it resolves by name instead. Found descriptors are
 * cached per bundle, while fonts are built anew on each call from those descriptors, the first key
 * as the main face and the rest as its cascade. The tests compare the shipped bundle with a
 * temporary one that reuses its file names.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/text/font_files.h"
#include "tests/temporary_folder.h"

namespace marquo {
namespace {

namespace fs = std::filesystem;
const fs::path FIXTURES = fs::path(MARQUO_BINARY_DIR) / "fixtures/fonts";
const Bundle BUILT{MARQUO_BUNDLE_RESOURCES};

// The counts are exact, so adding or removing a key means changing them here.
TEST(FontFiles, TablesHoldEveryFontKey) {
  EXPECT_EQ(FontFiles::files().size(), 35u);
  EXPECT_EQ(FontFiles::files().at("DsegCB"), "DSEG7Classic-Bold.ttf");
  EXPECT_EQ(FontFiles::system().size(), 3u);
}

// A key may map to a different name, as "Futura" does to "Futura-Bold", or serve as the name
// itself, as "DejaVuSans-Bold" does. Either way file() stays empty and a face must still be found.
TEST(FontFiles, KeysWithoutAFileResolveByName) {
  struct Case {
    const char* key;
    const char* name;
  } cases[] = {{"CJK", "PingFangSC-Semibold"},
               {"Thai", "Thonburi-Bold"},
               {"Futura", "Futura-Bold"},
               {"DejaVuSans-Bold", "DejaVuSans-Bold"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    text::Descriptor d = FontFiles::descriptor(BUILT, c.key);
    EXPECT_FALSE(d.file());
    EXPECT_EQ(d.name(), c.name);
    EXPECT_TRUE(d.face());
  }
  EXPECT_EQ(FontFiles::descriptor(BUILT, "DejaVuSans-Bold").face()->postScriptName(), "DejaVuSans-Bold");
  // The system names stand in through the bundle's aliases.
  EXPECT_EQ(FontFiles::descriptor(BUILT, "Futura").face()->family(), "League Spartan");
  EXPECT_TRUE(FontFiles::descriptor(BUILT, "Thai").face()->hasCharacter(U'\u0e01'));
}

TEST(FontFiles, FindsFilesInFontsOrAtTheTopAndCachesEachBundlesOwn) {
  testing::TemporaryFolder folder;
  const fs::path& root = folder.path();
  // With an empty root the paths below would become relative and the files would land in the
  // working directory.
  ASSERT_FALSE(root.empty());
  fs::create_directories(root / "fonts");
  // The fixtures take the file names of real fonts, so the PostScript name inside shows which file
  // was opened.
  fs::copy_file(FIXTURES / "MarquoTestA.ttf", root / "fonts" / "SpaceMono-Regular.ttf");
  fs::copy_file(FIXTURES / "MarquoTestB.ttf", root / "Rajdhani-Regular.ttf");
  fs::copy_file(FIXTURES / "not-a-font.ttf", root / "fonts" / "Teko-Regular.ttf");
  const Bundle own(root);

  text::Descriptor inFolder = FontFiles::descriptor(own, "SpaceMonoL");
  EXPECT_EQ(inFolder.file(), root / "fonts" / "SpaceMono-Regular.ttf");
  text::Descriptor atTop = FontFiles::descriptor(own, "RajdhaniL");
  EXPECT_EQ(atTop.face()->postScriptName(), "MarquoTestB-Regular");
  // A file that is no font falls back to a font by the key's name.
  text::Descriptor broken = FontFiles::descriptor(own, "TekoL");
  EXPECT_FALSE(broken.file());
  EXPECT_EQ(broken.name(), "TekoL");

  // The same key of another bundle is that bundle's font; each bundle's stays cached.
  text::Descriptor built = FontFiles::descriptor(BUILT, "SpaceMonoL");
  EXPECT_EQ(built.file(), BUILT.root() / "fonts" / "SpaceMono-Regular.ttf");
  EXPECT_NE(built, inFolder);
  // The file is removed after its first lookup, so an equal descriptor afterwards can come from
  // the cache and not from disk.
  fs::remove(root / "fonts" / "SpaceMono-Regular.ttf");
  EXPECT_EQ(FontFiles::descriptor(own, "SpaceMonoL"), inFolder);
  EXPECT_EQ(FontFiles::descriptor(BUILT, "SpaceMonoL"), built);
}

TEST(FontFiles, FontsCarryTheFurtherKeysAsTheirCascade) {
  text::Font single = FontFiles::font(BUILT, {"Jost"}, 20);
  EXPECT_EQ(single.size(), 20);
  EXPECT_TRUE(single.cascade().empty());
  EXPECT_EQ(single.postScriptName(), "Jost-Black");
  text::Font cascaded = FontFiles::font(BUILT, {"Gmarket", "Jost", "LineSeedJP"}, 20);
  ASSERT_EQ(cascaded.cascade().size(), 2u);
  EXPECT_EQ(cascaded.cascade()[0], FontFiles::descriptor(BUILT, "Jost"));
  EXPECT_EQ(cascaded.cascade()[1], FontFiles::descriptor(BUILT, "LineSeedJP"));
  // The faces are the main one followed by the cascade, so index 1 is Jost.
  ASSERT_EQ(cascaded.faces().size(), 3u);
  EXPECT_EQ(cascaded.faces()[1]->postScriptName(), "Jost-Black");
  EXPECT_FALSE(FontFiles::font(BUILT, {"Jost"}, 20) == single);  // fonts are not cached
}

}  // namespace
}  // namespace marquo

/*
 * Copies small hand-made bundles into a temporary home and checks the files left there and the
 * programs recorded. Source bundles are built beside the home, and whole folders are turned into
 * maps so that one comparison covers names, contents and links. A reload of the host appears as an
 * entry in the fixture's list instead of a running program. The failure cases first install a good
 * bundle, then check that the failed copy changed neither it, the store nor that list.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>

#include "platform/log/log.h"
#include "tests/installer/install_fixture.h"

namespace marquo::installer {
namespace {

// Every file below a folder with its text, and every link with its target, by relative path.
std::map<std::string, std::string> treeOf(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    // Asked first because the other two questions follow links: a link to a folder would otherwise
    // be noted as "folder".
    if (entry.is_symlink()) {
      tree[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      const auto bytes = fileBytes(entry.path());
      tree[name] = std::string(bytes.begin(), bytes.end());
    } else if (entry.is_directory()) {
      tree[name] = "folder";
    }
  }
  return tree;
}

class InstallCopy : public InstallFixture {
 protected:
  // A small screen-saver bundle whose files carry `mark`.
  fs::path makeBundle(const std::string& mark) {
    const fs::path bundle = mRoot / ("carried-" + mark) / "Marquo.saver";
    // A second call with the same mark returns the existing folder as it stands, including files a
    // test has added to it.
    if (fs::exists(bundle)) return bundle;
    writeText(bundle / "Contents/Info.plist", "<plist>" + mark + "</plist>");
    writeText(bundle / "Contents/MacOS/libMarquoSaver.so", "library " + mark);
    writeText(bundle / "Contents/Resources/Shaders", "shaders " + mark);
    // The target is relative, so the link still works after the bundle is copied elsewhere.
    fs::create_directory_symlink("MacOS", bundle / "Contents/Current");
    return bundle;
  }

  // Only the install itself is left in the screen-saver folder.
  void expectNothingBesideTheInstall() {
    // Catches temporary or set-aside copies that a finished or failed copy leaves next to the
    // bundle.
    for (const auto& entry : fs::directory_iterator(installed().parent_path())) {
      EXPECT_EQ(entry.path(), installed()) << "left behind";
    }
  }
};

TEST_F(InstallCopy, TheCarriedBundleReplacesTheFormerInstallWhole) {
  const fs::path former = makeBundle("old");
  writeText(former / "Contents/only-in-the-old-one", "old");
  ASSERT_TRUE(Install::copySaver(former).installed());
  const fs::path bundle = makeBundle("new");
  // Capturing starts after the first copy, so the exact list below holds the second copy's message
  // only.
  log::Capture logged;

  const auto result = Install::copySaver(bundle);
  // The error is read only when the assertion fails, so a successful result without one is never
  // dereferenced.
  ASSERT_TRUE(result.installed()) << *result.error;
  EXPECT_EQ(treeOf(installed()), treeOf(bundle));
  EXPECT_EQ(treeOf(installed())["Contents/Current"], "link to MacOS");
  expectNothingBesideTheInstall();
  EXPECT_EQ(started(), (std::vector<process::Command>{host({"--reload"}), host({"--reload"})}));
  EXPECT_EQ(logged.messages(),
            std::vector<std::string>{
                "Marquo install: no quarantine attribute to clear on this system; step skipped"});
}

TEST_F(InstallCopy, ALinkAtTheTargetIsReplacedAndWhatItPointsAtIsLeftAlone) {
  const fs::path outside = mRoot / "outside";
  writeText(outside / "keep.txt", "not ours");
  fs::create_directories(installed().parent_path());
  // Replacing the install must remove this link itself, not follow it and empty `outside`.
  fs::create_directory_symlink(outside, installed());

  const fs::path bundle = makeBundle("new");
  ASSERT_TRUE(Install::copySaver(bundle).installed());
  EXPECT_FALSE(fs::is_symlink(installed()));
  EXPECT_EQ(treeOf(installed()), treeOf(bundle));
  EXPECT_EQ(treeOf(outside), (std::map<std::string, std::string>{{"keep.txt", "not ours"}}));
  expectNothingBesideTheInstall();
}

TEST_F(InstallCopy, ACopyThatFailsLeavesTheFormerInstallAndTheStoreAsTheyWere) {
  placeFixtureStore();
  const auto storeBefore = fileBytes(store());
  const struct {
    const char* name;
    std::function<fs::path()> prepare;  // gives the bundle to copy
  } cases[] = {
      {"a pipe half-way through the bundle cannot be copied",
       [this] {
         const fs::path bundle = makeBundle("broken");
         writeText(bundle / "Contents/Resources/z-last/more.txt", "more");
         // A pipe is neither file, folder nor link. EXPECT is used because ASSERT returns nothing
         // and cannot stand in a lambda that gives back a path.
         EXPECT_EQ(mkfifo((bundle / "Contents/Resources/m-pipe").c_str(), 0600), 0);
         return bundle;
       }},
      {"the bundle is missing", [this] { return mRoot / "nowhere/Marquo.saver"; }},
  };
  for (const auto& input : cases) {
    SCOPED_TRACE(input.name);
    fs::remove_all(installed());
    // The case's position in the array makes the mark, "former-0" then "former-1", so each round
    // installs a bundle of its own.
    const fs::path former = makeBundle(std::string("former-") + std::to_string(&input - cases));
    ASSERT_TRUE(Install::copySaver(former).installed());
    // The list grows across rounds and already holds the reload for the former bundle, so only its
    // growth from here counts.
    const auto startedBefore = started().size();

    const auto result = Install::copySaver(input.prepare());
    EXPECT_FALSE(result.installed());
    EXPECT_FALSE(result.error.value_or("").empty());
    EXPECT_EQ(treeOf(installed()), treeOf(former));
    expectNothingBesideTheInstall();
    EXPECT_EQ(fileBytes(store()), storeBefore);
    EXPECT_EQ(started().size(), startedBefore) << "no reload after a failed copy";
  }
}

TEST_F(InstallCopy, AFileWhereTheScreenSaverFolderMustBeIsAClearError) {
  writeText(installed().parent_path(), "a file, not a folder");
  const auto result = Install::copySaver(makeBundle("new"));
  ASSERT_FALSE(result.installed());
  EXPECT_NE(result.error->find("Screen Savers"), std::string::npos) << *result.error;
  EXPECT_EQ(fileBytes(installed().parent_path()).size(), std::string("a file, not a folder").size());
  EXPECT_TRUE(started().empty());
}

TEST_F(InstallCopy, WithoutAnAbsoluteHomeNothingIsCopied) {
  // Empty, relative and root homes. The source bundle is still valid each time, so the refusal
  // comes from the home alone.
  for (const std::string home : {"", "relative/home", "/"}) {
    SCOPED_TRACE(home);
    cal::UserSettings settings = cal::user();
    settings.home = home;
    cal::UserOverride noHome(settings);
    EXPECT_FALSE(Install::copySaver(makeBundle("new")).installed());
    EXPECT_FALSE(Install::select());
  }
  EXPECT_TRUE(started().empty());
}

}  // namespace
}  // namespace marquo::installer

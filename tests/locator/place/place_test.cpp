/*
 * Drives a location request from start to outcome and checks what it leaves behind: the callback's
 * answer, the stored file and the log line. A test asks, then plays the service's part through the
 * fake source (a permission answer, a batch of positions or a failure) and moves time by hand with
 * the manual loop. Answers collect in mAnswers, where nullopt stands for no latitude, so its size
 * also shows that a request answers once. Each test runs under a home folder of its own, which
 * decides where the file goes.
 */
#include "locator/place/place.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "locator/file/location_file.h"
#include "platform/cal/user_settings.h"
#include "platform/location/fake_location_source.h"
#include "platform/log/log.h"
#include "platform/loop/manual_loop.h"
#include "tests/locator/temporary_home.h"

namespace marquo {
namespace {
namespace fs = std::filesystem;
using location::Authorization;
using location::Coordinate;
using location::FakeLocationSource;
using testing::bytesOf;
using testing::put;

constexpr const char* FIX_TEXT = R"({"lat":-0.0,"lon":127.0})";
constexpr const char* DENIED = R"({"denied":true})";

// A home of its own, a manual loop, a log capture, MARQUO_LOCATION unset, and one `Place` on
// a fake source whose answers the test gives.
class PlaceTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: mFolder must exist before its path becomes the home,
  // and mLoop before mCurrent takes it.
  PlaceTest() : mHome(homeSettings(mFolder.path())), mCurrent(mLoop) {}

  void SetUp() override {
    if (const char* value = std::getenv("MARQUO_LOCATION")) mSavedVariable = value;
    unsetenv("MARQUO_LOCATION");
  }
  void TearDown() override {
    if (mSavedVariable) {
      setenv("MARQUO_LOCATION", mSavedVariable->c_str(), 1);
    } else {
      unsetenv("MARQUO_LOCATION");
    }
  }

  static cal::UserSettings homeSettings(const fs::path& home) {
    // Starts from the real environment's settings and changes only the home; an empty path gives a
    // user without a home folder.
    cal::UserSettings settings = cal::UserSettings::fromEnvironment();
    settings.home = home.string();
    return settings;
  }

  // A new `Place` on a new fake source that starts with `status`, asked at once.
  void ask(Authorization status = Authorization::NotDetermined) {
    auto source = std::make_unique<FakeLocationSource>(status);
    // The raw pointer is taken before the move, since source is null afterwards; it stays valid
    // only while mPlace holds this source.
    mSource = source.get();
    // Replacing mPlace destroys the earlier one, so a test that calls ask in a loop gets a fresh
    // source, with its counters at zero, on each pass.
    mPlace = std::make_unique<Place>(std::move(source));
    mPlace->ask([this](std::optional<double> latitude) { mAnswers.push_back(latitude); });
  }

  fs::path file() const { return mFolder.path() / LocationFile::RELATIVE_PATH; }

  testing::TemporaryFolder mFolder;
  cal::UserOverride mHome;
  loop::ManualLoop mLoop;
  loop::CurrentLoop mCurrent;
  log::Capture mLog;
  std::optional<std::string> mSavedVariable;
  FakeLocationSource* mSource = nullptr;  // owned by mPlace
  std::unique_ptr<Place> mPlace;
  std::vector<std::optional<double>> mAnswers;
};

TEST_F(PlaceTest, TheFileIsTheOneTheLocationFileNamesBelowTheHome) {
  EXPECT_EQ(Place::file(), file());
  EXPECT_EQ(LocationFile::path(), file());
}

TEST_F(PlaceTest, MarquoLocationDenyRefusesWithoutAskingTheSource) {
  setenv("MARQUO_LOCATION", "deny", 1);
  ask();
  EXPECT_EQ(mAnswers, std::vector<std::optional<double>>{std::nullopt});
  EXPECT_EQ(bytesOf(file()), DENIED);
  EXPECT_EQ(mLog.messages(),
            std::vector<std::string>{R"(Marquo location: refused (test), stored {"denied":true})"});
  EXPECT_EQ(mSource->authorizationRequests(), 0);
  EXPECT_EQ(mSource->delegate(), nullptr);
}

TEST_F(PlaceTest, ValuesThatOnlyLookLikeDenyRunTheNormalRequest) {
  for (const char* value : {"Deny", "deny ", "DENY", ""}) {
    SCOPED_TRACE(std::string("MARQUO_LOCATION=\"") + value + "\"");
    setenv("MARQUO_LOCATION", value, 1);
    mLog.clear();
    ask();
    EXPECT_EQ(mSource->authorizationRequests(), 1);
    EXPECT_EQ(mLog.messages(), std::vector<std::string>{"Marquo location: asking"});
    EXPECT_TRUE(mAnswers.empty());
    EXPECT_FALSE(fs::exists(file()));
  }
}

TEST_F(PlaceTest, APermissionAlreadyRefusedAnswersAtOnceWithoutAsking) {
  for (Authorization status : {Authorization::Denied, Authorization::Restricted}) {
    SCOPED_TRACE(static_cast<int>(status));
    mAnswers.clear();
    mLog.clear();
    // Removes the file the previous status stored; otherwise it could pass for the one this status
    // must write.
    fs::remove_all(mFolder.path() / "Library");
    ask(status);
    EXPECT_EQ(mAnswers, std::vector<std::optional<double>>{std::nullopt});
    EXPECT_EQ(bytesOf(file()), DENIED);
    EXPECT_EQ(mLog.messages(),
              std::vector<std::string>{R"(Marquo location: denied, stored {"denied":true})"});
    EXPECT_EQ(mSource->authorizationRequests(), 0);
    EXPECT_EQ(mSource->updateStarts(), 0);
  }
}

TEST_F(PlaceTest, TheRequestWaitsForTheUsersAnswerWithoutATimeLimitThenTakesTheFirstFix) {
  ask();
  // An hour passes with no timer armed: the limit starts with the grant, as the nextDue check
  // below shows, not with the question.
  mLoop.advance(3600);
  EXPECT_TRUE(mAnswers.empty());
  EXPECT_EQ(mLoop.armedTimers(), 0u);
  EXPECT_EQ(mSource->updateStarts(), 0);

  mSource->answer(Authorization::Granted);
  EXPECT_TRUE(mSource->updating());
  EXPECT_EQ(mLoop.nextDue(), mLoop.now() + Place::FIX);
  // The last position of the batch wins: 51.5, -0.1 is passed over, and -0.04, 126.98 is stored as
  // -0.0, 127.0.
  mSource->deliver({{51.5, -0.1}, {-0.04, 126.98}});

  ASSERT_EQ(mAnswers.size(), 1u);
  ASSERT_TRUE(mAnswers[0]);
  EXPECT_EQ(*mAnswers[0], 0.0);
  // The comparison with 0.0 also holds for -0.0, so the sign needs its own check.
  EXPECT_TRUE(std::signbit(*mAnswers[0]));
  EXPECT_EQ(bytesOf(file()), FIX_TEXT);
  EXPECT_FALSE(mSource->updating());
  EXPECT_EQ(mLog.messages(),
            (std::vector<std::string>{"Marquo location: asking",
                                      std::string("Marquo location: allowed, stored ") + FIX_TEXT}));

  // Whatever comes after the first outcome changes nothing.
  mLoop.advance(Place::FIX + 1);
  mSource->deliver({{10, 20}});
  mSource->answer(Authorization::Denied);
  EXPECT_EQ(mAnswers.size(), 1u);
  EXPECT_EQ(bytesOf(file()), FIX_TEXT);
  EXPECT_EQ(mLog.messages().size(), 2u);
}

TEST_F(PlaceTest, NoFixWithinTheLimitLeavesTheFileAsItWas) {
  for (const char* earlier : {R"({"lat":37.5,"lon":127.0})", DENIED}) {
    SCOPED_TRACE(earlier);
    mAnswers.clear();
    mLog.clear();
    put(file(), earlier);
    // A time a day back makes a rewrite with the same bytes visible, which comparing the content
    // would miss.
    const auto written = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(file(), written);

    ask(Authorization::Granted);
    mLoop.advance(Place::FIX - 0.1);
    EXPECT_TRUE(mAnswers.empty());
    mLoop.advance(0.1);
    EXPECT_EQ(mAnswers, std::vector<std::optional<double>>{std::nullopt});
    EXPECT_EQ(bytesOf(file()), earlier);
    EXPECT_EQ(fs::last_write_time(file()), written);
    EXPECT_FALSE(mSource->updating());
    EXPECT_EQ(mLog.messages(), std::vector<std::string>{"Marquo location: no fix, file left as it was"});

    mSource->deliver({{-0.04, 126.98}});  // a fix after the limit
    EXPECT_EQ(mAnswers.size(), 1u);
    EXPECT_EQ(bytesOf(file()), earlier);
  }
}

TEST_F(PlaceTest, UpdatesWithoutAUsablePositionNeitherAnswerNorStop) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ask(Authorization::Granted);
  // An empty batch, a NaN latitude, a latitude above 90 and a longitude below -180 are each
  // ignored, and the updates go on until a usable position arrives.
  for (const std::vector<Coordinate>& update :
       {std::vector<Coordinate>{}, std::vector<Coordinate>{{nan, 10}}, std::vector<Coordinate>{{91, 0}},
        std::vector<Coordinate>{{0, -180.5}}}) {
    SCOPED_TRACE(update.size());
    mSource->deliver(update);
    EXPECT_TRUE(mAnswers.empty());
    EXPECT_TRUE(mSource->updating());
    EXPECT_FALSE(fs::exists(file()));
  }
  mSource->deliver({{-33.86, 151.21}});
  EXPECT_EQ(mAnswers, std::vector<std::optional<double>>{-33.9});
  EXPECT_EQ(bytesOf(file()), R"({"lat":-33.9,"lon":151.2})");
}

TEST_F(PlaceTest, AWriteThatFailsKeepsWhatWasThereAndLogsTheFailure) {
  const fs::path folder = file().parent_path();
  put(folder, "not a folder");  // a file where the folder should be
  ask(Authorization::Granted);
  mSource->deliver({{-0.04, 126.98}});

  EXPECT_EQ(mAnswers.size(), 1u);  // the caller still gets the latitude
  EXPECT_EQ(bytesOf(folder), "not a folder");
  const std::vector<log::Entry> entries = mLog.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, log::Level::Error);
  // rfind from position 0 only tries a match at the start, so a result of 0 means the message has
  // this prefix. The path after it differs from run to run.
  EXPECT_EQ(
      entries[0].message.rfind(std::string("Marquo location: allowed, not stored ") + FIX_TEXT + " in ", 0),
      0u)
      << entries[0].message;
  EXPECT_NE(entries[0].message.find("could not create its folder"), std::string::npos) << entries[0].message;
}

TEST_F(PlaceTest, WithoutAHomeFolderNothingIsStoredAndTheAnswerStillComes) {
  // This local override is destroyed before the fixture's mHome, so the two end in the reverse
  // order of their start.
  cal::UserOverride noHome(homeSettings(""));
  EXPECT_EQ(Place::file(), std::nullopt);
  ask(Authorization::Denied);
  EXPECT_EQ(mAnswers, std::vector<std::optional<double>>{std::nullopt});
  const std::vector<log::Entry> entries = mLog.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, log::Level::Error);
  EXPECT_EQ(entries[0].message, R"(Marquo location: denied, not stored {"denied":true}: no home folder)");
}

TEST_F(PlaceTest, AServiceThatCannotBeReachedGivesNoFixAndKeepsTheFile) {
  put(file(), DENIED);
  ask();
  // A failure alone leaves the request open. Becoming unavailable ends it, but as no fix and not
  // as a refusal, so the stored text stays.
  mSource->fail("a passing failure");
  EXPECT_TRUE(mAnswers.empty());
  mSource->becomeUnavailable("no system bus");
  EXPECT_EQ(mAnswers, std::vector<std::optional<double>>{std::nullopt});
  EXPECT_EQ(bytesOf(file()), DENIED);
  EXPECT_EQ(mLog.messages().back(), "Marquo location: no fix, file left as it was");
}

TEST_F(PlaceTest, AnotherAskDropsTheEarlierCallback) {
  ask();
  int first = 0;
  int second = 0;
  // Three callbacks are registered on the same Place, the first by ask() itself. The last one
  // registered gets the answer, which is why mAnswers stays empty as well.
  mPlace->ask([&](std::optional<double>) { ++first; });
  mPlace->ask([&](std::optional<double>) { ++second; });
  mSource->answer(Authorization::Granted);
  mSource->deliver({{1, 2}});
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(mAnswers.empty());
}

TEST_F(PlaceTest, APlaceReleasedWhileTheLimitRunsIsNeverCalledBack) {
  ask(Authorization::Granted);
  // Destroying the Place also destroys its source, so mSource must not be used after this line.
  // The armed limit has to go too, or the timer would call into a freed object.
  mPlace.reset();
  mLoop.advance(Place::FIX + 1);
  EXPECT_TRUE(mAnswers.empty());
  EXPECT_EQ(mLoop.armedTimers(), 0u);
}

}  // namespace
}  // namespace marquo

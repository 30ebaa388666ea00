// The version check against a plain loopback web site, and the update notice built from it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/process/recording_processes.h"
#include "tests/fakes/event_loop.h"
#include "tests/saver/link/link_fixture.h"

namespace marquo::testing {
namespace {

constexpr const char* VERSION_PATH = "/dl/marquo/version.json";

TEST(LinkNewer, ComparesDottedVersionsPieceByPiece) {
  struct Case {
    const char* a;
    const char* b;
    bool newer;
  };
  const Case cases[] = {
      {"1.10", "1.9", true},
      {"1.2", "1.2.0", false},
      {"1.2.0", "1.2", false},
      {"1.2.1", "1.2", true},
      {"1.2", "1.2", false},
      {"1.2", "1.10", false},
      {"2", "1.99.99", true},
      {"1..3", "1.2", true},  // no empty piece: 1.3
      {".1.", "0.9", true},   // 1 against 0.9
      {"+2", "1", true},      // a sign is allowed
      {"0", "-1", true},
      {"-1", "0", false},
      {"+-1", "-1", true},     // two signs: not a number, so 0
      {"1.x", "1.0", false},   // not a number: 0
      {"1.2a", "1.1", false},  // 1.0 against 1.1
      {"1. 2", "1.1", false},  // white space is no number
      {"1.9223372036854775807", "1.9223372036854775806", true},
      {"1.9223372036854775808", "1.1", false},   // beyond 64 bits: 0
      {"1.-9223372036854775809", "1.-1", true},  // beyond 64 bits below: 0
      {"1", "", true},
      {"", "0.0", false},
      {"0.1", "0", true},  // against "0", the version of a bundle without one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " than " + c.b);
    EXPECT_EQ(Link::newer(c.a, c.b), c.newer);
  }
}

class NetLinkVersion : public LinkFixture {
 protected:
  void answerVersion(const std::string& body, int status = 200) {
    site.answerAlways("GET", VERSION_PATH, fakes::Answer(status, body));
  }

  // Runs the Qt loop until the site has seen `count` fetches and the last one was handled.
  void awaitFetches(std::size_t count) {
    ASSERT_TRUE(fakes::spinUntil([&] { return site.requests().size() >= count; }));
    // The answer is handled on a later turn of the loop; a second fetch to an unanswered
    // path is the marker that the first one is done.
    site.answer("GET", "/marker", fakes::Answer(200, "{}"));
    net::Request marker{net::Method::Get, site.baseAddress() + "/marker", {}, {}, 10, std::nullopt};
    bool done = false;
    http.send(marker, [&](net::Completion) { done = true; });
    ASSERT_TRUE(fakes::spinUntil([&] { return done; }));
    fakes::spinUntil([] { return false; }, std::chrono::milliseconds(20));
  }

  std::size_t fetches() const {
    std::size_t count = 0;
    for (const fakes::RecordedRequest& request : site.requests()) count += request.path == VERSION_PATH;
    return count;
  }

  int changes = 0;
  loop::Observation observation = centre.observe(Link::changed(), [this] { ++changes; });
};

TEST_F(NetLinkVersion, TheStartFetchesOnceADayWithoutTokenAndTheNoticeOpensTheNamedPage) {
  storePaired();
  answerPairedDevice();
  answerVersion(R"({"mac":"1.2.0","url":"https://www.example.invalid/get/marquo","notes":"ignored"})");
  make().start();
  settle();
  awaitFetches(1);
  ASSERT_EQ(fetches(), 1u);
  const fakes::RecordedRequest& fetch = site.requests()[0];
  EXPECT_EQ(fetch.method, "GET");
  EXPECT_FALSE(fetch.header("Authorization").has_value());
  EXPECT_TRUE(fetch.body.empty());
  EXPECT_EQ(store->string("latest"), "1.2.0");
  EXPECT_EQ(store->string("latestUrl"), "https://www.example.invalid/get/marquo");
  EXPECT_EQ(store->number("latestAt"), loop.wallSeconds());
  EXPECT_GE(changes, 1);
  EXPECT_NE(std::find(logs.messages().begin(), logs.messages().end(), "latest 1.2.0"), logs.messages().end());
  const std::optional<Link::Update> update = link->update();
  ASSERT_TRUE(update.has_value());
  EXPECT_EQ(update->version, "1.2.0");
  EXPECT_EQ(update->address, "https://www.example.invalid/get/marquo");

  // The notice's button hands the address to the desktop's opener as one argument.
  process::RecordingProcesses processes;
  process::ProcessesOverride override(processes);
  EXPECT_TRUE(process::openAddress(update->address));
  ASSERT_EQ(processes.started().size(), 1u);
  EXPECT_EQ(processes.started()[0].arguments,
            std::vector<std::string>{"https://www.example.invalid/get/marquo"});

  // Within the day neither a restart nor the options sheet fetches; a link made anew reads
  // the same limit from the defaults.
  link->stop();
  link->start();
  link->checkVersion();
  link->stop();
  loop.advance(86400);
  make().checkVersion();
  EXPECT_EQ(fetches(), 1u);
  loop.advance(1);
  link->checkVersion();
  awaitFetches(2);
  EXPECT_EQ(fetches(), 2u);
  EXPECT_EQ(store->number("latestAt"), loop.wallSeconds());
}

TEST_F(NetLinkVersion, AFetchStoredAsLaterThanNowDoesNotHoldTheCheckOff) {
  // The clock was far ahead at the last fetch and has been set right since.
  ASSERT_TRUE(store->set("latestAt", defaults::Value(loop.wallSeconds() + 30 * 86400.0)));
  answerVersion(R"({"mac":"1.0.0"})");
  make().checkVersion();
  awaitFetches(1);
  EXPECT_EQ(fetches(), 1u);
  EXPECT_EQ(store->number("latestAt"), loop.wallSeconds());
}

TEST_F(NetLinkVersion, AnAnswerWithoutAStringMacStoresNothingAndTheNextCallFetchesAgain) {
  const std::string answers[] = {"",
                                 "not json",
                                 R"(["mac","2.0"])",
                                 R"({"url":"https://www.example.invalid/"})",
                                 R"({"mac":2})",
                                 R"({"mac":null})"};
  std::size_t expected = 0;
  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer);
    answerVersion(answer);
    make().checkVersion();
    awaitFetches(++expected);
    EXPECT_EQ(fetches(), expected);
    EXPECT_FALSE(store->value("latest").has_value());
    EXPECT_FALSE(store->value("latestAt").has_value());
    EXPECT_EQ(changes, 0);
  }
  EXPECT_FALSE(link->update().has_value());
}

TEST_F(NetLinkVersion, AUrlThatIsNoHttpsAddressIsNotStoredAndTheDownloadPageStands) {
  const std::string urls[] = {R"("http://www.example.invalid/get")",
                              R"("file:///etc/passwd")",
                              "\"javascript:alert(1)\"",
                              R"("https://www.exa mple.invalid/")",
                              R"("--help")",
                              "7",
                              "null"};
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    ASSERT_TRUE(store->set("latestUrl", defaults::Value("https://www.example.invalid/former")));
    ASSERT_TRUE(store->remove("latestAt"));
    answerVersion(R"({"mac":"2.0","url":)" + url + "}");
    make().checkVersion();
    ASSERT_TRUE(fakes::spinUntil([&] { return store->value("latestAt").has_value(); }));
    EXPECT_FALSE(store->value("latestUrl").has_value());
    const std::optional<Link::Update> update = link->update();
    ASSERT_TRUE(update.has_value());
    EXPECT_EQ(update->address, service.baseAddress() + "/apps/marquo");
  }
}

TEST_F(NetLinkVersion, TheNoticeShowsOnlyANewerVersionAndNeverOpensAStoredAddressThatIsNoHttpsPage) {
  struct Case {
    std::optional<std::string> latest;
    std::optional<std::string> url;
    std::optional<std::string> address;  // none: no notice
  };
  const std::string page = service.baseAddress() + "/apps/marquo";
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, std::nullopt},
      {"1.0.0", "https://www.example.invalid/get", std::nullopt},  // the plug-in's own version
      {"0.9", std::nullopt, std::nullopt},
      {"1.0.1", std::nullopt, page},
      {"1.0.1", "ftp://www.example.invalid/get", page},
      {"1.0.1", "https://www.example.invalid/get", "https://www.example.invalid/get"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latest.value_or("-") + " " + c.url.value_or("-"));
    store->remove("latest");
    store->remove("latestUrl");
    if (c.latest) store->set("latest", defaults::Value(*c.latest));
    if (c.url) store->set("latestUrl", defaults::Value(*c.url));
    const std::optional<Link::Update> update = make().update();
    EXPECT_EQ(update.has_value(), c.address.has_value());
    if (update && c.address) {
      EXPECT_EQ(update->address, *c.address);
    }
  }
}

TEST_F(NetLinkVersion, OnlyAnAddressFromTheEnvironmentMayBePlainHttp) {
  const char* former = std::getenv("MARQUO_VERSION_URL");
  const std::optional<std::string> kept = former ? std::optional<std::string>(former) : std::nullopt;
  setenv("MARQUO_VERSION_URL", (site.baseAddress() + VERSION_PATH).c_str(), 1);
  const LinkConfig fromEnvironment = LinkConfig::standard();
  unsetenv("MARQUO_VERSION_URL");
  const LinkConfig built = LinkConfig::standard();
  if (kept) setenv("MARQUO_VERSION_URL", kept->c_str(), 1);
  EXPECT_EQ(fromEnvironment.versionFile, site.baseAddress() + VERSION_PATH);
  EXPECT_EQ(fromEnvironment.versionFileSource, LinkConfig::VersionFileSource::Environment);
  EXPECT_TRUE(built.versionFile.starts_with("https://"));
  EXPECT_EQ(built.versionFileSource, LinkConfig::VersionFileSource::Build);

  // The same plain address as a setting of the build is not fetched.
  answerVersion(R"({"mac":"2.0"})");
  LinkConfig config = this->config();
  config.versionFileSource = LinkConfig::VersionFileSource::Build;
  Link plain(
      Link::Parts{loop, *store, *vault, http, engine, hub, weather, centre, config, [] { return "en"; }});
  plain.checkVersion();
  make().checkVersion();  // the fixture's, named by the environment
  awaitFetches(1);
  EXPECT_EQ(fetches(), 1u);
}

}  // namespace
}  // namespace marquo::testing

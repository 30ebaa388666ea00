// An engine reads the bundle it was made on: its layouts' words and its sky's zones come from
// that bundle's resources, not from the process's default bundle, and engines on two bundles in
// one process each keep their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "engine/core/renderer_probe.h"
#include "engine/core/sign_engine.h"
#include "tests/engine/text/bundled_resources.h"
#include "tests/temporary_folder.h"

namespace marquo {
namespace {

// 12:30 in Seoul on midsummer's day.
const double NOON_IN_SEOUL = [] {
  using namespace std::chrono;
  return static_cast<double>(sys_days{year{2026} / June / 21}.time_since_epoch().count()) * 86400000.0 +
         3.5 * 3600000.0;
}();

constexpr const char* SLEEPS = R"({"en": {"days_one": "{{count}} sleep", "days_other": "{{count}} sleeps"}})";
// Seoul where it stands, and Seoul half the earth round: midnight there at its noon.
constexpr const char* SEOUL = R"({"Asia/Seoul": [37.55, 126.97]})";
constexpr const char* SEOUL_TURNED = R"({"Asia/Seoul": [37.55, -53.03]})";

// What an engine shows of its resources: how wide its countdown's words are and whether the sun
// is in its sky.
struct Seen {
  double width = 0;
  bool sun = false;
};

Seen seenBy(SignEngine& engine) {
  SignOptions options = engine.options();
  options.timeZone = "Asia/Seoul";
  options.lang = "en";
  options.battery = false;
  options.textDrift = false;
  options.fixedNow = NOON_IN_SEOUL;
  engine.setOptions(options);
  Block block;
  block.id = "countdown";
  block.dday = Dday{.on = true,
                    .date = "2026-12-25",
                    .time = 0,
                    .form = "days",
                    .first = false,
                    .color = "#FFFFFF",
                    .arrive = Arrive{}};
  block.effect = EffectKey::Sky;
  block.motion = TextMotion::None;
  block.twinkle = Twinkle::Off;
  engine.setContent(SignContent::block(block));
  engine.restart();
  engine.dropOffscreen();
  Seen seen;
  const SignEngine::Snapshot shot = engine.snapshot(320, 180, 1, 1, SignEngine::Readback::Image);
  EXPECT_TRUE(shot.image);
  const auto renderer = engine.offscreenRenderer();
  seen.width =
      renderer && RendererProbe(*renderer).geometry() ? RendererProbe(*renderer).geometry()->laid.w : 0;
  const std::vector<SkyBody>& bodies = engine.bodies();
  seen.sun = std::any_of(bodies.begin(), bodies.end(), [](const SkyBody& body) { return body.sun; });
  return seen;
}

std::unique_ptr<SignEngine> engineOn(const testing::TemporaryFolder& folder) {
  return std::make_unique<SignEngine>(
      Resources::of(Bundle(folder.path())), [] { return 0.0; }, [] { return NOON_IN_SEOUL; });
}

TEST(GpuSignEngineResources, EnginesOnTwoBundlesEachReadTheirOwnAndNotTheDefault) {
  testing::TemporaryFolder sleeps, turned;
  ASSERT_FALSE(sleeps.path().empty());
  ASSERT_FALSE(turned.path().empty());
  linkBuiltBundle(sleeps.path(), {{"strings.json", SLEEPS}, {"zones.json", SEOUL}});
  linkBuiltBundle(turned.path(), {{"zones.json", SEOUL_TURNED}});
  SignEngine byDefault([] { return 0.0; }, [] { return NOON_IN_SEOUL; });
  const auto first = engineOn(sleeps);
  const auto second = engineOn(turned);
  ASSERT_TRUE(byDefault.gpu()) << "EGL with OpenGL 4.5 and the Shaders resource are needed";
  ASSERT_TRUE(first->gpu());
  ASSERT_TRUE(second->gpu());
  EXPECT_EQ(first->resources()->bundle().root(), sleeps.path());
  EXPECT_EQ(second->resources()->bundle().root(), turned.path());
  EXPECT_NE(byDefault.resources(), first->resources());

  const Seen standard = seenBy(byDefault);
  ASSERT_GT(standard.width, 0);
  EXPECT_TRUE(standard.sun) << "noon in Seoul";
  // The first bundle's words, with its own (true) Seoul.
  const Seen own = seenBy(*first);
  EXPECT_GT(own.width, standard.width) << "\"187 sleeps\" is wider than \"187 days\"";
  EXPECT_TRUE(own.sun);
  // The second bundle's Seoul, with its own (standard) words.
  const Seen far = seenBy(*second);
  EXPECT_DOUBLE_EQ(far.width, standard.width);
  EXPECT_FALSE(far.sun) << "midnight where the second bundle puts Seoul";
  // Neither changed the other.
  const Seen again = seenBy(*first);
  EXPECT_DOUBLE_EQ(again.width, own.width);
  EXPECT_TRUE(again.sun);
}

}  // namespace
}  // namespace marquo

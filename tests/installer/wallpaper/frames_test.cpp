// The frames and pictures of the desktop picture, drawn by the process's engine on the real GL
// context, on one background thread as the installer draws them.
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <future>
#include <memory>

#include "engine/core/serial_queue.h"
#include "installer/wallpaper/filters.h"
#include "installer/wallpaper/wallpaper.h"
#include "tests/installer/install_fixture.h"

namespace marquo::installer {
namespace {

// The engine's context stays current on the thread that drew with it while that thread lives, so
// every drawing test runs on this one long-lived thread.
SerialQueue& wallpaperThread() {
  // The static is built on the first call and lives until the process ends, so later tests submit
  // to the same queue and meet the same current context.
  static SerialQueue queue("marquo.wallpaper");
  return queue;
}

template <class Work>
auto onWallpaperThread(Work work) {
  // The caller blocks in get() until the work has stored its result. An exception thrown by the
  // work is kept in the packaged_task and rethrown by get(), so it fails the test on the test's
  // own thread.
  std::packaged_task<decltype(work())()> task(std::move(work));
  auto result = task.get_future();
  wallpaperThread().submit([&task] { task(); });
  return result.get();
}

// Two steps up from the resource folder: /x/Contents/Resources gives /x. The path must have no
// slash at its end, which would use up one of the steps.
std::filesystem::path saverBundle() {
  return std::filesystem::path(MARQUO_BUNDLE_RESOURCES).parent_path().parent_path();
}

// Averages the first three channels of every pixel and leaves the fourth out. An image without
// pixels gives 0/0, which is not a number, and every comparison with it fails.
double meanLevel(const draw::Bitmap& image) {
  double sum = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const auto pixel = image.pixel(x, y);
      sum += pixel[0] + pixel[1] + pixel[2];
    }
  return sum / (3.0 * image.width() * image.height());
}

// Returns -1 when the file can't be read, so that an unreadable picture differs from one with no
// images. The width is written only when there is a primary image; otherwise the caller's value
// stays.
int topLevelImages(const std::filesystem::path& file, int* width) {
  heif_context* context = heif_context_alloc();
  int count = -1;
  if (heif_context_read_from_file(context, file.c_str(), nullptr).code == heif_error_Ok) {
    count = heif_context_get_number_of_top_level_images(context);
    heif_image_handle* primary = nullptr;
    if (heif_context_get_primary_image_handle(context, &primary).code == heif_error_Ok) {
      *width = heif_image_handle_get_width(primary);
      // libheif hands out plain pointers: the handle goes back in the branch that got it, the
      // context on every path.
      heif_image_handle_release(primary);
    }
  }
  heif_context_free(context);
  return count;
}

TEST(WallpaperScene, EveryMomentIsTheFixedDayInSeoulWithTheDeskValuesAndAClearSky) {
  const SignOptions noon = Wallpaper::sceneOptions("12:30");
  ASSERT_TRUE(noon.fixedNow);
  // Milliseconds since 1970. 12:30 at +09:00 is 03:30 UTC, and 1805427000 seconds are 20896 whole
  // days and 12600 seconds, which is three and a half hours.
  EXPECT_DOUBLE_EQ(*noon.fixedNow, 1805427000000.0) << "2027-03-19 12:30 +09:00";
  EXPECT_EQ(noon.timeZone, "Asia/Seoul");
  EXPECT_EQ(noon.lang, "en");
  EXPECT_FALSE(noon.h24);
  EXPECT_FALSE(noon.battery);
  EXPECT_FALSE(noon.textDrift);
  EXPECT_EQ(noon.deskRows, 210);
  EXPECT_EQ(noon.fxScale, 0.6);
  ASSERT_TRUE(noon.weather);
  EXPECT_EQ(noon.weather->key(), "clear|clear|-1000000.0|true|false");
  EXPECT_DOUBLE_EQ(*Wallpaper::sceneOptions("22:30").fixedNow - *noon.fixedNow, 10 * 3600 * 1000.0);
  EXPECT_FALSE(Wallpaper::sceneOptions("25:00").fixedNow) << "no such time: the present";

  const Block& sign = Wallpaper::block();
  EXPECT_EQ(sign.id, "wp-sky");
  EXPECT_EQ(sign.effect.text(), "sky");
  EXPECT_EQ(sign.font, "outfit");
  EXPECT_EQ(sign.motion.text(), "none");
  EXPECT_TRUE(sign.runs().empty()) << "no text";
  EXPECT_FALSE(sign.clock.on);
}

TEST(WallpaperScene, ThePitchIsAnEvenNumberNearOneRowIn210AndAtLeast8) {
  const struct {
    int height, pitch;
  } cases[] = {{1800, 8}, {2160, 10}, {1050, 8}, {1080, 8}, {2880, 14}, {100, 8}};
  // 2880 / 210 is 13.7 and goes to the even 14, 1800 / 210 is 8.6 and goes down to 8, while 1050 /
  // 210 is 5 and is lifted to the minimum.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    EXPECT_EQ(Wallpaper::pitch(c.height), c.pitch);
  }
}

TEST(WallpaperScene, SizesAreTwoWholeNumbersJoinedByX) {
  EXPECT_EQ(Wallpaper::pixels(2880, 1800), "2880x1800");
  ASSERT_TRUE(Wallpaper::parseSize("2880x1800"));
  EXPECT_EQ(Wallpaper::parseSize("2880x1800")->height, 1800);
  for (const char* bad :
       {"", "x", "2880", "2880x", "x1800", "-5x10", "+5x10", "5 x10", "0x10", "5x99999", "5x10x2"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Wallpaper::parseSize(bad));
  }
}

class GpuWallpaper : public InstallFixture {};

TEST_F(GpuWallpaper, TheSunShinesByDayAndTheMoonByNight) {
  struct Seen {
    std::vector<SkyBody> noon, night;
    std::vector<draw::Bitmap> frames;
    int steps = 0;
  };
  // All engine calls happen in one piece of work and the results are handed back by value, so the
  // checks below need no context. The bodies belong to the scene drawn last and are read after
  // each snapshot, before the next one replaces them.
  const Seen seen = onWallpaperThread([] {
    Seen got;
    SignEngine::setDefaultBundle(Bundle(MARQUO_BUNDLE_RESOURCES));
    SignEngine& engine = SignEngine::shared();
    Wallpaper::sceneSnapshot(engine, "12:30", 320, 200);
    got.noon = engine.bodies();
    Wallpaper::sceneSnapshot(engine, "22:30", 320, 200);
    got.night = engine.bodies();
    got.frames = Wallpaper::frames(320, 200, [&] { ++got.steps; });
    return got;
  });
  EXPECT_EQ(seen.steps, 8);
  ASSERT_EQ(seen.frames.size(), 8u);
  for (const auto& frame : seen.frames) {
    EXPECT_EQ(frame.width(), 320);
    EXPECT_EQ(frame.height(), 200);
  }

  ASSERT_EQ(seen.noon.size(), 1u);
  EXPECT_TRUE(seen.noon[0].sun);
  ASSERT_FALSE(seen.night.empty());
  for (const SkyBody& body : seen.night) EXPECT_FALSE(body.sun) << "no sun at 22:30";

  // Frames are picked by image number, the same numbers Solar uses: 2 is the image around noon and
  // 7 the one for the deepest night.
  const draw::Bitmap& noon = seen.frames[2];
  const draw::Bitmap& night = seen.frames[7];
  EXPECT_GT(meanLevel(noon), meanLevel(night) + 40) << "a day sky is brighter than the night";
  // The sun's disc and its halo are bright and warm in the noon frame.
  const auto sun = noon.pixel(static_cast<int>(seen.noon[0].x), static_cast<int>(seen.noon[0].y));
  EXPECT_GT(sun[0], 200);
  // The snapshot and the frames are both 320x200, so a body's position in the one serves as a
  // pixel position in the other.
  const auto moon = night.pixel(static_cast<int>(seen.night[0].x), static_cast<int>(seen.night[0].y));
  // The sum of three channels is held against three times the mean, so the moon must be 20 levels
  // per channel above it: a mean of 15 asks for a sum over 105.
  EXPECT_GT(moon[0] + moon[1] + moon[2], 3 * meanLevel(night) + 60) << "the moon stands out of the night";
}

TEST_F(GpuWallpaper, FilesWritesOnePicturePerSizeAndCountsEveryMoment) {
  std::vector<double> progress;
  const auto written = onWallpaperThread([&] {
    return Wallpaper::files({"120x80", "96x64"}, saverBundle(), 37.0,
                            [&](double share) { progress.push_back(share); });
  });
  ASSERT_TRUE(written);
  ASSERT_EQ(written->size(), 2u);
  const auto file = mHome / "Library/Application Support/Marquo/Marquo-Sky-120x80.heic";
  EXPECT_EQ(written->at("120x80"), file);
  int width = 0;
  EXPECT_EQ(topLevelImages(file, &width), 8);
  EXPECT_EQ(width, 120);
  EXPECT_EQ(topLevelImages(written->at("96x64"), &width), 8);
  // Two sizes of 8 moments each make 16 reports, which must rise strictly across both pictures and
  // end at exactly 1.
  ASSERT_EQ(progress.size(), 16u);
  for (std::size_t k = 1; k < progress.size(); ++k) EXPECT_GT(progress[k], progress[k - 1]);
  EXPECT_GT(progress.front(), 0);
  EXPECT_EQ(progress.back(), 1.0);
}

// The good size stands first on purpose of the check: its 8 steps and its file must be there
// although the whole call fails, and the bad size must add no step.
TEST_F(GpuWallpaper, ASizeThatFailsEndsTheRunAndKeepsTheEarlierPictures) {
  int steps = 0;
  const auto failed = onWallpaperThread([&] {
    return Wallpaper::files({"96x64", "nonsense"}, saverBundle(), std::nullopt, [&](double) { ++steps; });
  });
  EXPECT_FALSE(failed);
  EXPECT_TRUE(std::filesystem::exists(mHome / "Library/Application Support/Marquo/Marquo-Sky-96x64.heic"));
  EXPECT_EQ(steps, 8);

  // An empty list is a success with an empty map, not a failure, and reports no progress.
  int none = 0;
  const auto empty =
      onWallpaperThread([&] { return Wallpaper::files({}, saverBundle(), 37.0, [&](double) { ++none; }); });
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(none, 0);
}

}  // namespace
}  // namespace marquo::installer

/*
 * Writes HEIC pictures with Wallpaper::write and reads them back. Frames of known flat colour go
 * in; readBack() collects the image count, order, colours, profiles and XMP packet; solarValue()
 * cuts the Base64 text out of the packet, and solarList() decodes it to a property list. Files
 * live in a folder of the test's own, made before it and removed after it. Bad input must leave an
 * earlier picture alone.
 */
#include "installer/wallpaper/dynamic_picture.h"

#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/json/base64.h"
#include "tests/fakes/plistlib.h"

namespace marquo::installer {
namespace {

namespace fs = std::filesystem;

// Frame k is a flat colour of its own, so that the order can be read back.
std::vector<draw::Bitmap> flatFrames(std::size_t count, int width = 64, int height = 48) {
  std::vector<draw::Bitmap> frames;
  for (std::size_t k = 0; k < count; ++k) {
    draw::Bitmap frame(width, height);
    // Frames 0 to 7 run from 20 to 230. A ninth would be 260 and wraps to 4, which does not matter
    // because the test with nine frames expects a refusal.
    const auto level = static_cast<std::uint8_t>(20 + 30 * k);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        frame.setPixel(x, y, {level, static_cast<std::uint8_t>(255 - level), 128, 255});
    frames.push_back(std::move(frame));
  }
  return frames;
}

// One deleter for three libheif types; the pointer's type picks the release call. unique_ptr does
// not call it for null.
struct HeifRelease {
  void operator()(heif_context* context) const { heif_context_free(context); }
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
  void operator()(heif_image* image) const { heif_image_release(image); }
};

// What libheif reads of a written file.
struct ReadBack {
  // Stays 0 when the file cannot be read, so check this before indexing the lists.
  int topLevel = 0;
  bool primaryIsFirst = false;
  std::vector<int> metadataBlocks;         // per image, in file order
  std::vector<std::array<int, 3>> colour;  // per image, its centre pixel
  std::vector<heif_color_profile_type> profile;
  std::string xmp;  // of the first image
};

ReadBack readBack(const fs::path& file) {
  ReadBack got;
  // Declared ahead of the handles and images, and so released after them.
  std::unique_ptr<heif_context, HeifRelease> context(heif_context_alloc());
  if (heif_context_read_from_file(context.get(), file.c_str(), nullptr).code != heif_error_Ok) return got;
  got.topLevel = heif_context_get_number_of_top_level_images(context.get());
  std::vector<heif_item_id> ids(static_cast<std::size_t>(got.topLevel));
  heif_context_get_list_of_top_level_image_IDs(context.get(), ids.data(), got.topLevel);
  heif_item_id primary = 0;
  heif_context_get_primary_image_ID(context.get(), &primary);
  got.primaryIsFirst = !ids.empty() && ids.front() == primary;
  for (const heif_item_id id : ids) {
    heif_image_handle* made = nullptr;
    heif_context_get_image_handle(context.get(), id, &made);
    std::unique_ptr<heif_image_handle, HeifRelease> handle(made);
    // The null filter counts blocks of whatever type, so a stray one beside the XMP shows in the
    // count too.
    const int blocks = heif_image_handle_get_number_of_metadata_blocks(handle.get(), nullptr);
    got.metadataBlocks.push_back(blocks);
    got.profile.push_back(heif_image_handle_get_color_profile_type(handle.get()));
    if (id == ids.front() && blocks == 1) {
      heif_item_id block = 0;
      heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), nullptr, &block, 1);
      // libheif fills a buffer of the caller's, so the size is asked for first.
      std::string bytes(heif_image_handle_get_metadata_size(handle.get(), block), '\0');
      heif_image_handle_get_metadata(handle.get(), block, bytes.data());
      got.xmp = bytes;
    }
    heif_image* decoded = nullptr;
    heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr);
    std::unique_ptr<heif_image, HeifRelease> image(decoded);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int x = heif_image_get_width(image.get(), heif_channel_interleaved) / 2;
    const int y = heif_image_get_height(image.get(), heif_channel_interleaved) / 2;
    // Rows are `stride` bytes apart, which may exceed 3 · width because of padding. For 64 × 48
    // the centre is x = 32, y = 24, at 24 · stride + 96.
    const std::uint8_t* pixel = plane + y * stride + 3 * x;
    got.colour.push_back({pixel[0], pixel[1], pixel[2]});
  }
  return got;
}

// The solar property's value inside an XMP packet.
std::string solarValue(const std::string& xmp) {
  // The opening quote is part of the name searched for, so the value begins right behind the match
  // and ends before the next quote, a character Base64 does not use.
  const std::string name = "apple_desktop:solar=\"";
  const auto start = xmp.find(name);
  if (start == std::string::npos) return {};
  const auto end = xmp.find('"', start + name.size());
  return xmp.substr(start + name.size(), end - start - name.size());
}

class WallpaperPicture : public ::testing::Test {
 protected:
  // The process id and the test's name keep runs side by side apart. Removing first clears what a
  // run that broke off under the same id left behind.
  void SetUp() override {
    mFolder = fs::temp_directory_path() / ("marquo-picture-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(mFolder);
    fs::create_directories(mFolder);
  }
  void TearDown() override { fs::remove_all(mFolder); }

  // The solar property list of a written file, as plistlib decodes it.
  json::Value solarList(const ReadBack& got) {
    const auto bytes = json::decodeBase64(solarValue(got.xmp));
    // A null value, which the callers' is_object() check turns into a failure.
    if (!bytes) return nullptr;
    const fs::path file = mFolder / "solar.plist";
    // The stream is a temporary: it is closed at the end of this statement, before plistlib opens
    // the file.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    return testing::readWithPlistlib(file);
  }

  fs::path mFolder;
};

TEST_F(WallpaperPicture, EightImagesWithTheSolarTableOnThePrimaryOnly) {
  const fs::path file = mFolder / "Marquo-Sky-64x48.heic";
  ASSERT_TRUE(Wallpaper::write(flatFrames(8), file, 37.5));

  const ReadBack got = readBack(file);
  ASSERT_EQ(got.topLevel, 8);
  EXPECT_TRUE(got.primaryIsFirst);
  EXPECT_EQ(got.metadataBlocks, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0}));
  for (std::size_t k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(got.profile[k], heif_color_profile_type_prof) << "an ICC profile";
    const int level = 20 + 30 * static_cast<int>(k);
    // Lossy coding may shift a value a little. Neighbouring frames are 30 apart, so a tolerance of
    // 3 cannot mistake one for the next.
    EXPECT_NEAR(got.colour[k][0], level, 3);
    EXPECT_NEAR(got.colour[k][1], 255 - level, 3);
    EXPECT_NEAR(got.colour[k][2], 128, 3);
  }
  EXPECT_NE(got.xmp.find("xmlns:apple_desktop=\"http://ns.apple.com/namespace/1.0/\""), std::string::npos);

  const json::Value list = solarList(got);
  ASSERT_TRUE(list.is_object());
  std::vector<std::string> keys;
  // Collected in the order read, since the comparison asks for "si" before "ap".
  for (const auto& [key, value] : list.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"si", "ap"}));
  EXPECT_EQ(list["ap"], (json::Value{{"l", "integer:2"}, {"d", "integer:7"}}));
  ASSERT_EQ(list["si"].size(), 401u);
  EXPECT_EQ(list["si"][0], (json::Value{{"i", "integer:7"}, {"a", "real:-90.0"}, {"z", "real:0.0"}}));
  EXPECT_EQ(list["si"][1]["i"], "integer:2");
  EXPECT_TRUE(list["si"][1]["a"].get<std::string>().starts_with("real:"));
  // A finished write leaves no partial file, whose name would carry the process id.
  EXPECT_FALSE(fs::exists(mFolder / ("Marquo-Sky-64x48.heic.partial-" + std::to_string(getpid()))));
}

TEST_F(WallpaperPicture, WithoutALatitudeTheTableCoversBothAssumedOnes) {
  const fs::path file = mFolder / "unknown.heic";
  ASSERT_TRUE(Wallpaper::write(flatFrames(8, 16, 16), file, std::nullopt));
  const json::Value list = solarList(readBack(file));
  ASSERT_TRUE(list.is_object());
  // 801 is 1 + 2 · 400, against 1 + 400 with a known latitude: the second latitude adds 400
  // entries.
  EXPECT_EQ(list["si"].size(), 801u);
}

TEST_F(WallpaperPicture, AnythingButEightGoodFramesOrAMissingFolderWritesNothing) {
  const fs::path file = mFolder / "kept.heic";
  // An earlier picture is in place so that a write which truncated the file before checking its
  // frames would be caught.
  std::ofstream(file) << "the picture before";
  std::vector<draw::Bitmap> withEmpty = flatFrames(8);
  // The count is right here, so the frames themselves have to be checked, and not just the first.
  withEmpty[5] = draw::Bitmap();
  const struct {
    const char* name;
    std::vector<draw::Bitmap> frames;
  } cases[] = {{"seven", flatFrames(7)}, {"nine", flatFrames(9)}, {"none", {}}, {"an empty one", withEmpty}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Wallpaper::write(c.frames, file, 37));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "the picture before");
  }
  // The frames are good; the missing folder alone stops the write, and it is not created.
  EXPECT_FALSE(Wallpaper::write(flatFrames(8), mFolder / "no such folder" / "x.heic", 37));
  EXPECT_FALSE(fs::exists(mFolder / "no such folder"));
}

}  // namespace
}  // namespace marquo::installer

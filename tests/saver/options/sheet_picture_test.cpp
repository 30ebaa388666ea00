/*
 * Renders the options window once for each language, saves it as a PNG and checks the reloaded
 * picture. The canned answers are registered once and serve both passes, while the language is set
 * before each window is made. The checks cover the size and a minimum amount of drawn content, not
 * exact pixels, so a change of font does not fail them by itself.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <filesystem>

#include "tests/saver/options/sheet_fixture.h"

namespace marquo::testing {
namespace {

class UiSheetPicture : public SheetFixture {};

// Writes build/options-en.png and build/options-de.png, the window as an unlinked device with
// its pairing code shows it.
TEST_F(UiSheetPicture, TheWindowIsDrawnInEnglishAndGerman) {
  always("POST", "/api/v1/devices/register", 201, R"({"token":"tok-7Qx","deviceId":42})");
  always("GET", "/api/v1/device", 200, R"({"device":{"linked":false,"appVersion":"1.0.0"}})");
  always("GET", "/api/v1/sync", 200, R"({"documents":[],"rev":0})");
  always("POST", "/api/v1/device/code", 200, R"({"code":"K7P2XM","expiresAt":"2024-01-01T00:10:00-05:00"})");
  const std::pair<const char*, const char*> languages[] = {{"en", "Close"}, {"de", "Schließen"}};
  for (const auto& [language, close] : languages) {
    SCOPED_TRACE(language);
    speak(language);
    open();
    settle();
    EXPECT_EQ(control<QPushButton>("close")->text(), close);
    const std::filesystem::path file =
        std::filesystem::path(MARQUO_BINARY_DIR) / (std::string("options-") + language + ".png");
    ASSERT_TRUE(opened->grab().save(QString::fromStdString(file.string())));
    // Reading the file back makes the checks below apply to what was written to disk, not to the
    // pixmap in memory.
    QImage picture(QString::fromStdString(file.string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 460 * static_cast<int>(picture.devicePixelRatio()));
    EXPECT_EQ(picture.height(), opened->height() * static_cast<int>(picture.devicePixelRatio()));
    // Text was drawn: the picture holds more than its background colour.
    const QRgb background = picture.pixel(2, 2);
    // Every third pixel in both directions is sampled: a picture 460 pixels wide gives 154 samples
    // a row.
    int others = 0;
    for (int y = 0; y < picture.height(); y += 3) {
      for (int x = 0; x < picture.width(); x += 3) others += picture.pixel(x, y) != background ? 1 : 0;
    }
    EXPECT_GT(others, 500);
  }
}

}  // namespace
}  // namespace marquo::testing

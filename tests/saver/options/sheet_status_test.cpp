/*
 * Follows the status part of the options window as the link's state changes: pairing code, linked
 * state, network hint, update row and unlinking. Tests register the web service's answers first,
 * then open the window, and settle() lets the link work through its requests before the texts are
 * read. Changes made directly on the test link reach the window through a Link::changed() post.
 * The last tests cover the window's lifetime, both when it is closed and when its parent is not on
 * screen.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "saver/link/link.h"
#include "tests/fakes/event_loop.h"
#include "tests/saver/options/sheet_fixture.h"

namespace marquo::testing {
namespace {

class UiSheetStatus : public SheetFixture {
 protected:
  // These answers describe an unlinked device from registration to pairing code. The unlink test
  // calls this a second time to replace the paired answers before it clicks.
  void answerFreshDevice() {
    always("POST", "/api/v1/devices/register", 201, R"({"token":"tok-7Qx","deviceId":42})");
    always("GET", "/api/v1/device", 200, R"({"device":{"linked":false,"appVersion":"1.0.0"}})");
    always("GET", "/api/v1/sync", 200, R"({"documents":[],"rev":0})");
    always("POST", "/api/v1/device/code", 200,
           R"({"code":"K7P2XM","expiresAt":"2024-01-01T00:10:00-05:00"})");
  }
  QString code() const { return control<QLabel>("code")->text(); }
  double codeSize() const { return control<QLabel>("code")->font().pointSizeF(); }
  QString hint() const { return control<QLabel>("status")->text(); }
  bool unlinkShown() const { return !control<QPushButton>("unlink")->isHidden(); }
  // A widget released with deleteLater stays alive until its DeferredDelete event is handled.
  // Sending those events here frees it at once, without running an event loop.
  void freeClosed() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  const QString web = QString::fromStdString(Words::web());
};

TEST_F(UiSheetStatus, ShowsTheCodeOrTheLinkAndWhereToEnterItAsTheLinkLearnsIt) {
  answerFreshDevice();
  open();
  // No answer has been handled yet, so the label holds its placeholder. After settle() the six
  // characters appear in two groups of three: K7P2XM becomes K7P 2XM.
  EXPECT_EQ(code(), "…");
  EXPECT_EQ(codeSize(), 30);
  EXPECT_EQ(control<QLabel>("code")->font().weight(), QFont::DemiBold);
  EXPECT_FALSE(unlinkShown());
  settle();
  EXPECT_EQ(code(), "K7P 2XM");
  EXPECT_EQ(codeSize(), 30);
  EXPECT_EQ(hint(), "Enter this code in web control · " + web);
  EXPECT_FALSE(unlinkShown());
  EXPECT_TRUE(control<QWidget>("updateRow")->isHidden());
  EXPECT_EQ(opened->width(), 460);
}

TEST_F(UiSheetStatus, ALinkedDeviceShowsTheLinkedStateAndTheUnlinkButton) {
  storePaired();
  answerPairedDevice();
  open();
  settle();
  EXPECT_EQ(code(), "Linked to your account");
  // The linked sentence takes the place of the code in the same label, at 17 points instead of the
  // 30 used for the code or its placeholder.
  EXPECT_EQ(codeSize(), 17);
  EXPECT_EQ(control<QLabel>("code")->font().weight(), QFont::DemiBold);
  EXPECT_EQ(hint(), web);
  EXPECT_TRUE(unlinkShown());
}

TEST_F(UiSheetStatus, AnUnreachableServiceShowsTheNetworkHintLinkedOrNot) {
  // The address is replaced before the first open(), because each link is made there. Both passes
  // therefore run against a port where the test expects no answer.
  api = "https://127.0.0.1:1/marquo";
  for (bool paired : {false, true}) {
    SCOPED_TRACE(paired ? "linked" : "not linked");
    // Pairing is stored before the second window opens, so its new link starts out linked. The
    // hint is the same in both passes; only the code label and the unlink button differ.
    if (paired) storePaired();
    open();
    settle();
    EXPECT_FALSE(link->reachable());
    EXPECT_EQ(hint(), "Can't reach the server for a moment · keeping your screen and reconnecting by itself");
    EXPECT_EQ(unlinkShown(), paired);
    EXPECT_EQ(code(), paired ? "Linked to your account" : "…");
  }
}

TEST_F(UiSheetStatus, ANewerVersionShowsTheUpdateRowAndDownloadsOnlyOverHttps) {
  answerFreshDevice();
  open();
  // This height without the row is the base for two checks: the growth when the row appears and
  // the exact return to it when the version is withdrawn.
  const int withoutRow = opened->height();
  // Setting the field alone tells the window nothing. The post that follows makes it ask the link
  // again.
  sheetLink->newer = SheetUpdate{"2.0.0", "https://www.marquo.invalid/dl/Marquo-2.0.0.zip"};
  centre.post(Link::changed());
  // The row comes with the space after it, and the window grows by both.
  EXPECT_GE(opened->height() - withoutRow, control<QLabel>("update")->height() + 18);
  EXPECT_FALSE(control<QWidget>("updateRow")->isHidden());
  EXPECT_EQ(control<QLabel>("update")->text(), "A new version is available · 2.0.0");
  EXPECT_EQ(control<QLabel>("update")->font().pointSizeF(), 13);
  const std::pair<std::string, std::string> cases[] = {
      {"https://www.marquo.invalid/dl/Marquo-2.0.0.zip", "https://www.marquo.invalid/dl/Marquo-2.0.0.zip"},
      {"http://www.marquo.invalid/dl/Marquo-2.0.0.zip", link->downloadPage()},
      {"file:///etc/passwd", link->downloadPage()},
      {"--help", link->downloadPage()},
  };
  for (const auto& [given, opens] : cases) {
    SCOPED_TRACE(given);
    // No post follows this change, so the click has to use the address the link holds at that
    // moment. The https address is opened as given; plain http, a file address and an option-like
    // text each open the link's download page instead.
    sheetLink->newer->address = given;
    // The count is taken before each click, so the check proves that the click started exactly one
    // process and that back() is that one.
    const std::size_t before = processes.started().size();
    QTest::mouseClick(control<QPushButton>("download"), Qt::LeftButton);
    ASSERT_EQ(processes.started().size(), before + 1);
    EXPECT_EQ(processes.started().back(), (process::Command{"xdg-open", {opens}, process::Output::Discard}));
  }
  sheetLink->newer.reset();
  centre.post(Link::changed());
  EXPECT_TRUE(control<QWidget>("updateRow")->isHidden());
  EXPECT_EQ(control<QLabel>("update")->text(), "");
  EXPECT_EQ(opened->height(), withoutRow);
}

TEST_F(UiSheetStatus, UnlinkSendsOneRequestAndWaitsWithADisabledButtonUntilTheLinkAnswers) {
  storePaired();
  answerPairedDevice();
  always("DELETE", "/api/v1/device/link", 200, "{}");
  open();
  settle();
  auto* unlink = control<QPushButton>("unlink");
  // The answers change before the click, so that once the link is gone the device registers as a
  // fresh one and receives a code.
  answerFreshDevice();
  QTest::mouseClick(unlink, Qt::LeftButton);
  EXPECT_FALSE(unlink->isEnabled());
  // The button is disabled by now and ignores this click, which is why the request log below holds
  // a single DELETE.
  QTest::mouseClick(unlink, Qt::LeftButton);
  ASSERT_TRUE(fakes::spinUntil([&] { return unlink->isEnabled(); }));
  const std::vector<std::string> lines = seen();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "DELETE /api/v1/device/link"), 1);
  settle();
  EXPECT_FALSE(unlinkShown());
  EXPECT_EQ(code(), "K7P 2XM");
}

TEST_F(UiSheetStatus, AWindowClosedAnyWayStopsObservingTheLinkAndIsFreed) {
  // Each way gets a window of its own. The first looks up the button when it is called, so it
  // finds the one in the window just opened.
  const std::pair<const char*, std::function<void(QWidget*)>> ways[] = {
      {"the close button",
       [this](QWidget*) { QTest::mouseClick(control<QPushButton>("close"), Qt::LeftButton); }},
      {"Return on the default button", [](QWidget* shown) { QTest::keyClick(shown, Qt::Key_Return); }},
      {"Escape", [](QWidget* shown) { QTest::keyClick(shown, Qt::Key_Escape); }},
      {"the window system", [](QWidget* shown) { shown->close(); }},
  };
  for (const auto& [name, closeIt] : ways) {
    SCOPED_TRACE(name);
    open();
    closeIt(opened);
    freeClosed();
    EXPECT_TRUE(window.isNull());
    // A change after the window went reaches nothing of it.
    centre.post(Link::changed());
    // Time moves on as well, so a timer left behind by the freed window would fire here.
    loop.advance(1);
  }
}

TEST_F(UiSheetStatus, AParentOffScreenAfterAMomentLetsTheWindowFloatOnItsOwn) {
  QWidget hiddenParent;
  open(&hiddenParent);
  // The parent is checked somewhere after 0.2 and by 0.3 seconds: at 0.2 the window still has its
  // parent, and 0.1 later it has none.
  loop.advance(0.2);
  EXPECT_EQ(opened->parentWidget(), &hiddenParent);
  loop.advance(0.1);
  EXPECT_EQ(opened->parentWidget(), nullptr);
  EXPECT_TRUE(opened->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(opened->isVisible());
  const std::vector<std::string> lines = logs.messages();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "options: parent off screen, shown as a window"), 1);

  QWidget shownParent;
  shownParent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shownParent));
  open(&shownParent);
  loop.advance(1);
  EXPECT_EQ(opened->parentWidget(), &shownParent);
  EXPECT_FALSE(opened->windowFlags() & Qt::WindowStaysOnTopHint);

  open();
  loop.advance(1);
  EXPECT_EQ(opened->parentWidget(), nullptr);
  EXPECT_FALSE(opened->windowFlags() & Qt::WindowStaysOnTopHint);
  // The count is still one, so neither a visible parent nor a missing one leads to the fallback
  // and its log line.
  const std::vector<std::string> after = logs.messages();
  EXPECT_EQ(std::count(after.begin(), after.end(), "options: parent off screen, shown as a window"), 1);
}

}  // namespace
}  // namespace marquo::testing

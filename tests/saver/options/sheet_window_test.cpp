/*
 * Checks the options window's controls against the saver's look in both directions. To test
 * reading, a look is stored first and the window opened afterwards, since the new link reads the
 * stored look when it is made. To test writing, real key presses and clicks go to the controls,
 * and link->look() shows what arrived. Other checks cover the window's layout: which rows are
 * shown, how its height follows them and how the swatches are drawn.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "saver/options/sheet_window.h"
#include "tests/saver/options/sheet_fixture.h"

namespace marquo::testing {
namespace {

class UiSheet : public SheetFixture {
 protected:
  SheetWindow* sheet() const { return opened; }
  // Lists a menu's titles in order. A menu that is not found gives an empty list, so the
  // comparison fails instead of the test crashing.
  QStringList items(const char* identifier) const {
    QStringList titles;
    auto* menu = control<QComboBox>(identifier);
    for (int index = 0; menu != nullptr && index < menu->count(); ++index)
      titles.append(menu->itemText(index));
    return titles;
  }
  // A row counts as shown only when its label and its control are both unhidden, so a row that is
  // half hidden fails a check for true.
  bool rowShown(SheetWindow::Row row) const {
    return !sheet()->rowLabel(row)->isHidden() && !sheet()->rowControl(row)->isHidden();
  }
};

TEST_F(UiSheet, BuildsElevenLabelledRowsTheMenusAndTheSwatchesInEnglish) {
  open();
  // The order matters: the loop below uses the same number as index into this list and as
  // SheetWindow::Row, so a new row needs its label at the matching place.
  const QStringList labels{"Show",           "Under the clock", "Text",      "Effect",
                           "Text motion",    "Real weather",    "Location",  "Music",
                           "Weather sounds", "Volume",          "Text color"};
  for (int row = 0; row < SheetWindow::ROWS; ++row) {
    SCOPED_TRACE(row);
    auto* label = qobject_cast<QLabel*>(sheet()->rowLabel(static_cast<SheetWindow::Row>(row)));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), labels[row]);
  }
  EXPECT_EQ(items("line"), (QStringList{"Date", "D-day"}));
  EXPECT_EQ(items("effect"),
            (QStringList{"None", "Stars", "Hearts", "Rain", "Snow", "Fireworks", "Confetti", "Stage Lights",
                         "Equalizer", "Aurora", "Marquee", "Digital Rain", "Sun & Moon"}));
  EXPECT_EQ(control<QToolButton>("clock")->text(), "Clock");
  EXPECT_EQ(control<QToolButton>("text")->text(), "Text");
  EXPECT_EQ(control<QLabel>("title")->text(), "Marquo!");
  EXPECT_TRUE(control<QLabel>("title")->font().bold());
  EXPECT_EQ(control<QPushButton>("close")->text(), "Close");
  EXPECT_TRUE(control<QPushButton>("close")->isDefault());
  EXPECT_EQ(control<QPushButton>("unlink")->text(), "Unlink device");
  EXPECT_EQ(control<QPushButton>("download")->text(), "Download");
  EXPECT_EQ(control<QSlider>("volume")->width(), 180);
  ASSERT_EQ(sheet()->swatches().size(), 18u);
  EXPECT_EQ(sheet()->swatches()[0]->objectName(), "#FFFFFF");
  EXPECT_EQ(sheet()->swatches()[17]->objectName(), "#B08CFF");
  for (QPushButton* swatch : sheet()->swatches()) {
    SCOPED_TRACE(swatch->objectName().toStdString());
    EXPECT_EQ(swatch->size(), QSize(22, 22));
    EXPECT_TRUE(swatch->styleSheet().contains("border-radius: 11px"));
    // QColor::name() gives lower-case #rrggbb, so the style sheet must hold the colour in that
    // form, although the object name is in capitals.
    EXPECT_TRUE(swatch->styleSheet().contains(Sheet::color(swatch->objectName().toStdString()).name()));
  }
  // The second row of swatches starts under the first.
  EXPECT_EQ(sheet()->swatches()[9]->x(), sheet()->swatches()[0]->x());
  EXPECT_GT(sheet()->swatches()[9]->y(), sheet()->swatches()[0]->y());
  EXPECT_EQ(opened->width(), 460);
  // Opening the window asks for the version once; the test link only counts the call.
  EXPECT_EQ(sheetLink->versionChecks, 1);
}

TEST_F(UiSheet, ControlSyncFollowsTheStoredLookWithoutRewritingIt) {
  // One stored look and the state of each control that must follow from it. The motion, line and
  // effect numbers are menu indexes, and volume is the slider's value in percent, so a stored 0.25
  // is expected as 25.
  struct Case {
    const char* name;
    SaverLook look;
    bool text;
    QStringList motions;
    int motion, line, effect;
    bool dateShown, volumeEnabled;
    int volume;
  };
  const auto look = [](auto change) {
    SaverLook made;
    change(made);
    return made;
  };
  const QStringList two{"Still", "Swing"};
  // Scroll is offered only while the text is shown. A stored Flow is therefore index 2 in text
  // mode, but falls back to index 0 in clock mode, where the menu has two entries.
  const QStringList three{"Still", "Swing", "Scroll"};
  const Case cases[] = {
      {"the default look", SaverLook{}, false, two, 0, 0, 12, false, false, 50},
      {"clock with flow", look([](SaverLook& l) { l.motion = LookMotion::Flow; }), false, two, 0, 0, 12,
       false, false, 50},
      {"text with flow", look([](SaverLook& l) { l.show = "text", l.motion = LookMotion::Flow; }), true,
       three, 2, 0, 12, false, false, 50},
      {"text, swing, equalizer, countdown", look([](SaverLook& l) {
         l.show = "text", l.motion = LookMotion::Swing, l.effect = EffectKey::Eq, l.line = "dday";
       }),
       true, three, 1, 1, 8, true, false, 50},
      {"unknown values and music", look([](SaverLook& l) {
         l.effect = WireEnum<EffectKey>::read("glitter"), l.motion = WireEnum<LookMotion>::read("bounce"),
         l.line = "week", l.music = true, l.volume = 0.25;
       }),
       false, two, 0, 0, 0, false, true, 25},
      {"weather sounds only", look([](SaverLook& l) { l.weatherSound = true, l.volume = 1; }), false, two, 0,
       0, 12, false, true, 100},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.name);
    storeLook(expected.look);
    open();
    EXPECT_EQ(control<QToolButton>("text")->isChecked(), expected.text);
    EXPECT_EQ(control<QToolButton>("clock")->isChecked(), !expected.text);
    EXPECT_EQ(rowShown(SheetWindow::Under), !expected.text);
    EXPECT_EQ(rowShown(SheetWindow::Message), expected.text);
    EXPECT_EQ(items("motion"), expected.motions);
    EXPECT_EQ(control<QComboBox>("motion")->currentIndex(), expected.motion);
    EXPECT_EQ(control<QComboBox>("line")->currentIndex(), expected.line);
    // isHidden() reads the widget's own flag and not that of its ancestors. In the countdown case
    // the date field counts as shown while the row under the clock is hidden.
    EXPECT_EQ(control<QDateEdit>("dday")->isHidden(), !expected.dateShown);
    EXPECT_EQ(control<QComboBox>("effect")->currentIndex(), expected.effect);
    EXPECT_EQ(control<QCheckBox>("music")->isChecked(), expected.look.music);
    EXPECT_EQ(control<QCheckBox>("weatherSound")->isChecked(), expected.look.weatherSound);
    EXPECT_EQ(control<QCheckBox>("realWeather")->isChecked(), expected.look.realWeather);
    EXPECT_EQ(control<QSlider>("volume")->isEnabled(), expected.volumeEnabled);
    EXPECT_EQ(control<QSlider>("volume")->value(), expected.volume);
    // Filling the controls must not send their change signals back as edits. A look that was
    // adjusted to fit the menus would show up here.
    EXPECT_EQ(link->look(), expected.look);
  }
}

TEST_F(UiSheet, SwitchingToTextSwapsTheRowsAddsTheScrollMotionAndRefitsTheWindow) {
  SaverLook stored;
  // Flow is stored while the clock is shown, where the menu cannot offer it. It has to survive
  // until the switch to text, which then selects Scroll at index 2.
  stored.motion = LookMotion::Flow;
  storeLook(stored);
  open();
  const int clockHeight = opened->height();
  // The window is exactly as tall as its layout needs at the fixed width of 460, and the same rule
  // is checked again after the switch.
  EXPECT_EQ(clockHeight, opened->layout()->totalHeightForWidth(460));
  QTest::mouseClick(control<QToolButton>("text"), Qt::LeftButton);
  EXPECT_EQ(link->look().show, "text");
  EXPECT_EQ(link->look().motion.text(), "flow");
  EXPECT_FALSE(rowShown(SheetWindow::Under));
  EXPECT_TRUE(rowShown(SheetWindow::Message));
  EXPECT_EQ(items("motion"), (QStringList{"Still", "Swing", "Scroll"}));
  EXPECT_EQ(control<QComboBox>("motion")->currentIndex(), 2);
  EXPECT_EQ(opened->width(), 460);
  // The window holds all of its content at its new fitting height.
  QWidget* field = opened->findChild<QWidget*>("words");
  EXPECT_TRUE(field->isVisible());
  // The lower edge of the field, in window coordinates, must leave at least 20 pixels to the
  // bottom of the window.
  EXPECT_LE(field->mapTo(opened, QPoint(0, field->height())).y(), opened->height() - 20);
  EXPECT_EQ(opened->height(), opened->layout()->totalHeightForWidth(460));
  QTest::mouseClick(control<QToolButton>("clock"), Qt::LeftButton);
  EXPECT_EQ(link->look().show, "clock");
  EXPECT_EQ(items("motion"), (QStringList{"Still", "Swing"}));
  // Going back to the clock must also shrink the window, so the height may not just grow with each
  // switch.
  EXPECT_EQ(opened->height(), clockHeight);
}

TEST_F(UiSheet, EachControlStoresItsFieldThroughTheLink) {
  open();
  // The default effect is the last entry, index 12, so one step up reaches index 11, Digital Rain,
  // which is stored as matrix.
  QTest::keyClick(control<QComboBox>("effect"), Qt::Key_Up);
  EXPECT_EQ(link->look().effect.text(), "matrix");
  QTest::keyClick(control<QComboBox>("motion"), Qt::Key_Down);
  EXPECT_EQ(link->look().motion.text(), "swing");
  QTest::mouseClick(control<QCheckBox>("realWeather"), Qt::LeftButton);
  EXPECT_FALSE(link->look().realWeather);
  EXPECT_FALSE(control<QSlider>("volume")->isEnabled());
  QTest::mouseClick(control<QCheckBox>("music"), Qt::LeftButton);
  EXPECT_TRUE(link->look().music);
  EXPECT_TRUE(control<QSlider>("volume")->isEnabled());
  // The slider starts at 50 and one key step adds 1, so 51 is stored as 0.51. The music click
  // above is needed first, because a disabled slider takes no keys.
  QTest::keyClick(control<QSlider>("volume"), Qt::Key_Right);
  EXPECT_DOUBLE_EQ(link->look().volume, 0.51);
  QTest::mouseClick(control<QCheckBox>("weatherSound"), Qt::LeftButton);
  EXPECT_TRUE(link->look().weatherSound);
  QTest::mouseClick(control<QCheckBox>("music"), Qt::LeftButton);
  EXPECT_FALSE(link->look().music);
  // Weather sounds are still on, so turning the music off leaves the slider enabled.
  EXPECT_TRUE(control<QSlider>("volume")->isEnabled());
  QTest::keyClicks(control<QLineEdit>("words"), "Hallo");
  EXPECT_EQ(link->look().text, "Hallo");
  // What the controls stored is what the link keeps among the defaults.
  const SaverLook changed = link->look();
  // make() replaces the link with a new one, so the comparison covers what was stored and not just
  // what the old link held in memory.
  make();
  EXPECT_EQ(link->look(), changed);
}

TEST_F(UiSheet, TheCountdownDayIsShownStoredAsYearMonthDayAndDefaultsToAHundredDaysAhead) {
  SaverLook stored;
  stored.line = "dday";
  stored.dday = "2025-12-24";
  storeLook(stored);
  open();
  auto* day = control<QDateEdit>("dday");
  EXPECT_EQ(day->date(), QDate(2025, 12, 24));
  day->setFocus();
  // The eight digits fill year, month and day in turn, so the typing has to start in the year
  // section.
  day->setSelectedSection(QDateTimeEdit::YearSection);
  QTest::keyClicks(day, "20260101");
  EXPECT_EQ(link->look().dday, "2026-01-01");
  EXPECT_EQ(link->look().line, "dday");

  for (const char* unreadable : {"", "24.12.2025"}) {
    SCOPED_TRACE(unreadable);
    SaverLook look;
    look.dday = unreadable;
    storeLook(look);
    open();
    const QDate ahead = QDate::currentDate().addDays(100);
    EXPECT_EQ(control<QDateEdit>("dday")->date(), ahead);
    // The day a hundred days ahead is only displayed at first; the unreadable text stays stored
    // until the user changes something.
    EXPECT_EQ(link->look().dday, unreadable);
    QTest::keyClick(control<QComboBox>("line"), Qt::Key_Down);
    EXPECT_EQ(link->look().line, "dday");
    EXPECT_FALSE(control<QDateEdit>("dday")->isHidden());
    QTest::keyClick(control<QComboBox>("line"), Qt::Key_Up);
    EXPECT_EQ(link->look().line, "date");
    // After the menu has gone to D-day and back, the displayed day has replaced the unreadable
    // text, and it stays stored although the date field is hidden again.
    EXPECT_EQ(link->look().dday, ahead.toString("yyyy-MM-dd").toStdString());
    EXPECT_TRUE(control<QDateEdit>("dday")->isHidden());
  }
}

TEST_F(UiSheet, OnlyTheSwatchOfTheExactColourTextIsSelectedWithTheThickBorder) {
  // The number is the index of the selected swatch, or -1 for none. Colours are compared as text:
  // #ffffff is the same white as swatch 0 but selects nothing.
  const std::pair<const char*, int> cases[] = {
      {"#ffffff", -1}, {"#FFFFFF", 0}, {"#FF4438", 6}, {"#123456", -1}};
  for (const auto& [color, selected] : cases) {
    SCOPED_TRACE(color);
    SaverLook look;
    look.color = color;
    storeLook(look);
    open();
    for (std::size_t index = 0; index < sheet()->swatches().size(); ++index) {
      QPushButton* swatch = sheet()->swatches()[index];
      const bool chosen = static_cast<int>(index) == selected;
      EXPECT_EQ(swatch->isChecked(), chosen) << index;
      EXPECT_EQ(swatch->property("borderWidth").toInt(), chosen ? 3 : 1) << index;
      EXPECT_TRUE(swatch->styleSheet().contains(chosen ? "border: 3px" : "border: 1px")) << index;
    }
  }
  // The last window opened has #123456 and no swatch selected, so this click makes the first
  // selection in it. Exactly the clicked swatch should gain the 3 pixel border in the palette's
  // highlight colour.
  QTest::mouseClick(sheet()->swatches()[15], Qt::LeftButton);
  EXPECT_EQ(link->look().color, "#2AA8FF");
  EXPECT_EQ(sheet()->swatches()[15]->property("borderWidth").toInt(), 3);
  EXPECT_EQ(sheet()->swatches()[15]->property("borderColor").value<QColor>(),
            opened->palette().color(QPalette::Highlight));
  EXPECT_EQ(sheet()->swatches()[6]->property("borderWidth").toInt(), 1);
}

}  // namespace
}  // namespace marquo::testing

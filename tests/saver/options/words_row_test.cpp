/*
 * Types into the message row and checks three things together: the field's text, the tally beside
 * it and the last text handed to the save callback. Keys go through QTest, while compose()
 * imitates an input method, which can commit text and leave more unfinished. The limit is 40
 * Unicode scalars, and the cases circle around it. The final test covers how Return is shared with
 * the window's default button.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "platform/cal/user_settings.h"
#include "saver/options/words_row.h"

namespace marquo {
namespace {

// A message row in a window whose default button counts its presses.
class UiWordsRow : public ::testing::Test {
 protected:
  void SetUp() override {
    cal::UserSettings settings = cal::UserSettings::fromEnvironment();
    settings.languages = {"de"};
    user.emplace(settings);
    // The language is put in force before the row is made, so the placeholder comes out in German.
    // Each save is appended, which makes saved.back() the latest text.
    row = WordsRow::make("", [this](const std::string& text) { saved.push_back(text); });
    auto* column = new QVBoxLayout(&window);
    column->addWidget(row);
    close = new QPushButton("Close");
    close->setDefault(true);
    column->addWidget(close);
    QObject::connect(close, &QPushButton::clicked, [this] { ++closes; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    row->field()->setFocus();
  }
  // What an input method sends: committed text and the text it still composes.
  void compose(const QString& commit, const QString& preedit) {
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QApplication::sendEvent(row->field(), &event);
  }
  QString field() const { return row->field()->text(); }
  QString tally() const { return row->count()->text(); }

  // Declared before the window, so it is destroyed after it and the language stays in force while
  // the widgets exist.
  std::optional<cal::UserOverride> user;
  QDialog window;
  WordsRow* row = nullptr;
  QPushButton* close = nullptr;
  std::vector<std::string> saved;
  int closes = 0;
};

const QString FORTY(40, 'a');

TEST_F(UiWordsRow, StartsWithThePlaceholderAndTheTallyOfItsText) {
  EXPECT_EQ(row->field()->placeholderText(), "Deine Nachricht");
  EXPECT_EQ(row->field()->objectName(), "words");
  EXPECT_EQ(row->field()->width(), 250);
  EXPECT_EQ(tally(), "0/40");
  QTest::keyClicks(row->field(), "Hallo Welt!!");
  EXPECT_EQ(tally(), "12/40");
  EXPECT_EQ(saved.back(), "Hallo Welt!!");
}

TEST_F(UiWordsRow, AFortyFirstLetterIsCutFromTheFieldAndFromWhatIsSaved) {
  QTest::keyClicks(row->field(), FORTY);
  EXPECT_EQ(saved.back(), FORTY.toStdString());
  // The forty-first letter is typed at the end and dropped again, so the field, the saved text and
  // the tally all stay at forty.
  QTest::keyClicks(row->field(), "b");
  EXPECT_EQ(field(), FORTY);
  EXPECT_EQ(saved.back(), FORTY.toStdString());
  EXPECT_EQ(tally(), "40/40");
}

TEST_F(UiWordsRow, AFlagCountsAsTwoScalarsAndIsNeverSplit) {
  const QString flag = QString::fromUtf8("🇩🇪");
  // The flag is two scalars. After 38 letters it makes exactly 40 and stays; after 39 it would
  // make 41, so all of it goes and 39 remain.
  const struct {
    int letters;
    QString field;
    QString tally;
  } cases[] = {
      {0, flag, "2/40"},
      {38, QString(38, 'a') + flag, "40/40"},
      {39, QString(39, 'a'), "39/40"},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.letters);
    row->field()->clear();
    QTest::keyClicks(row->field(), QString(expected.letters, 'a'));
    compose(flag, "");
    EXPECT_EQ(field(), expected.field);
    EXPECT_EQ(saved.back(), expected.field.toStdString());
    EXPECT_EQ(tally(), expected.tally);
  }
}

TEST_F(UiWordsRow, WhileAnInputMethodComposesOnlyTheSavedTextIsClippedUntilTheEditingEnds) {
  QTest::keyClicks(row->field(), FORTY);
  // One syllable is committed while another is still being composed. The field may hold 41 scalars
  // meanwhile, since cutting it would disturb the composition.
  compose("가", "나");
  EXPECT_EQ(field(), FORTY + QString::fromUtf8("가"));
  EXPECT_EQ(saved.back(), FORTY.toStdString());
  EXPECT_EQ(tally(), "40/40");
  // An empty event ends the composition, and Return then ends the editing, which is when the field
  // itself is cut back to 40.
  compose("", "");
  QTest::keyClick(row->field(), Qt::Key_Return);
  EXPECT_EQ(field(), FORTY);
  EXPECT_EQ(tally(), "40/40");
}

TEST_F(UiWordsRow, ReturnEndsTheTypingAndOnlyThenPressesTheDefaultButton) {
  QTest::keyClicks(row->field(), "Hi");
  // Typing takes the default role from the button, so the first Return only ends the typing and
  // gives the role back. The second one presses the button.
  EXPECT_FALSE(close->isDefault());
  QTest::keyClick(row->field(), Qt::Key_Return);
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(close->isDefault());
  QTest::keyClick(row->field(), Qt::Key_Return);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(saved.back(), "Hi");
}

}  // namespace
}  // namespace marquo

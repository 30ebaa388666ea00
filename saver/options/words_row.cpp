/*
 * Builds the message field and its tally, and passes typed text on to `mSave`. Each edit runs
 * `changed()`, which clips, counts and saves; the end of editing runs `ended()`, which gives
 * Return back and trims what composing left too long. The event filter sees events before the
 * field does and keeps `mComposing` current for `changed()`.
 */
#include "saver/options/words_row.h"

#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/content/saver_look.h"
#include "saver/options/secondary_label.h"
#include "saver/words/words.h"

namespace marquo {

WordsRow::WordsRow(std::function<void(const std::string&)> save) : mSave(std::move(save)) {}

WordsRow* WordsRow::make(const std::string& text, std::function<void(const std::string&)> save) {
  auto* row = new WordsRow(std::move(save));
  row->build(text);
  return row;
}

void WordsRow::build(const std::string& text) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  mField = new QLineEdit(QString::fromStdString(text), this);
  mField->setPlaceholderText(QString::fromStdString(Words::say().placeholder));
  mField->setObjectName("words");
  mField->setFixedWidth(250);
  mField->installEventFilter(this);
  mCount = new QLabel(this);
  mCount->setObjectName("count");
  SecondaryLabel::style(mCount, SecondaryLabel::Size::Small);
  auto* line = new QHBoxLayout;
  line->addWidget(mField, 0, Qt::AlignBaseline);
  line->addWidget(mCount, 0, Qt::AlignBaseline);
  line->addStretch();
  column->addLayout(line);
  // `textEdited` is not sent for `setText()`, so cutting the field back does not call `changed()`
  // again.
  connect(mField, &QLineEdit::textEdited, this, [this] { changed(); });
  connect(mField, &QLineEdit::editingFinished, this, [this] { ended(); });
  tally();
}

bool WordsRow::eventFilter(QObject* watched, QEvent* event) {
  // Seen before the field takes the event, so that the change it causes knows whether text is
  // still being composed.
  if (watched == mField && event->type() == QEvent::InputMethod) {
    mComposing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
  }
  // While the window's default button is held, Return only ends the editing.
  if (watched == mField && event->type() == QEvent::KeyPress && mHeld.held() != nullptr) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ended();
      // Swallows the key, so it does not go on to the dialog.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void WordsRow::changed() {
  mHeld.take(window());
  const std::string typed = mField->text().toStdString();
  const std::string clipped = SaverLook::clip(typed);
  // Replacing the text would disturb a running composition; the clipped text is saved either way.
  if (clipped != typed && !mComposing) mField->setText(QString::fromStdString(clipped));
  tally();
  mSave(clipped);
}

// Saves nothing: `changed()` has already handed over the clipped text.
void WordsRow::ended() {
  mHeld.give();
  const std::string typed = mField->text().toStdString();
  const std::string clipped = SaverLook::clip(typed);
  if (clipped != typed) mField->setText(QString::fromStdString(clipped));
  tally();
}

void WordsRow::tally() {
  const QString text = mField->text();
  // Counts code points, so an emoji stored as two UTF-16 units counts as one.
  const auto scalars = static_cast<std::size_t>(text.toUcs4().size());
  // Text still being composed may exceed the limit; the tally stops at the maximum.
  const std::size_t shown = std::min(scalars, SaverLook::TEXT_MAX);
  mCount->setText(QString("%1/%2").arg(shown).arg(SaverLook::TEXT_MAX));
}

}  // namespace marquo

#pragma once
// The message row: the field of the saver's own text with a live tally of its length against
// `SaverLook::TEXT_MAX`. Every change of the text is handed to `save`, clipped to the limit by
// whole characters; the field itself is cut back at once, except while an input method is still
// composing (then at the latest when the editing ends). While the user types, Return is taken
// away from the window's default button, so that it ends the editing. Main thread only.
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <string>

#include "saver/options/held_return.h"

namespace marquo {

class WordsRow : public QWidget {
 public:
  // A row whose field holds `text` (the look's own text) and that hands every change to `save`.
  static WordsRow* make(const std::string& text, std::function<void(const std::string&)> save);

  QLineEdit* field() const { return mField; }
  QLabel* count() const { return mCount; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit WordsRow(std::function<void(const std::string&)> save);
  void build(const std::string& text);
  void changed();
  void ended();
  void tally();

  QLineEdit* mField = nullptr;
  QLabel* mCount = nullptr;
  std::function<void(const std::string&)> mSave;
  HeldReturn mHeld;
  // An input method holds text that is not committed yet.
  bool mComposing = false;
};

}  // namespace marquo

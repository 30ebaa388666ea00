/*
 * Resolves a pen into the font keys and metrics that layout uses. A text pen is a plain lookup,
 * while a digit pen combines a digit face, the sign's text face for Hangul and possibly a lender
 * font for characters it lacks. Built digit faces sit in a process-wide cache under a lock, keyed
 * by the whole pen.
 */
#include "engine/text/pen.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/text/scripts.h"

namespace marquo {

namespace {

const Face& textFace(std::string_view key) {
  const auto& faces = FACES();
  auto found = faces.find(key);
  // The fallback entry has to stay in the table, since at() throws without it.
  return found != faces.end() ? found->second : faces.at("jost");
}

// The language code of a tag: its first non-empty piece between "-", "en" when none.
std::string languageCode(std::string_view lang) {
  std::size_t at = 0;
  // "zh-Hant" gives "zh", and "-en" skips the empty piece and gives "en". At the end of the text,
  // at becomes size + 1, which ends the loop.
  while (at <= lang.size()) {
    std::size_t end = lang.find('-', at);
    if (end == std::string_view::npos) end = lang.size();
    if (end > at) return std::string(lang.substr(at, end - at));
    at = end + 1;
  }
  return "en";
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

Face digitFace(const Pen& pen) {
  const auto& digits = DIGITS();
  auto known = digits.find(pen.key());
  const DigitFace& d = known != digits.end() ? known->second : digits.at("saira");
  const Face& t = textFace(pen.textKey());
  std::string code = languageCode(pen.lang());

  std::optional<AltFont> alt;
  if (pen.thin()) {
    // A face without a lacks list borrows for all languages, one with a list for those listed. An
    // unknown key borrows nothing here.
    if (known != digits.end() && (!d.lacks || contains(*d.lacks, code))) {
      for (const std::string& n : d.near) {
        const DigitFace& lender = digits.at(n);
        if (lender.lacks && !contains(*lender.lacks, code)) {
          AltChars chars{d.lacks ? AltChars::Kind::Letters : AltChars::Kind::LettersSpaceAndStop};
          // The lender is scaled to match ink heights: 0.35 against 0.4 gives 0.875. The first
          // lender in near order that covers the language wins.
          alt = AltFont{lender.thin, d.ink / lender.ink, chars};
          break;
        }
      }
    }
  } else if (!d.lacks) {
    // Bold pens borrow just the plus sign and the am/pm letters.
    const DigitFace& saira = digits.at("saira");
    alt = AltFont{saira.bold, d.ink / saira.ink, AltChars{AltChars::Kind::PlusAndAmPm}};
  }

  Face f;
  f.latin = pen.thin() ? d.thin : d.bold;
  f.hangul = t.hangul;
  // Evens out the faces: ink 0.4 gives a scale of 0.875, so at size 100 the text is drawn at 87.5
  // and its ink share is again 35 points.
  f.scaleLatin = f.scaleHangul = 0.35 / d.ink;
  f.mix = 1;
  f.inkLatin = f.inkHangul = d.ink;
  f.colon = d.colon;
  f.minus = d.minus;
  f.plus = d.plus;
  f.alt = alt;
  f.digit = true;
  if (d.one) f.one = pen.thin() ? d.one->thin : d.one->bold;
  return f;
}

}  // namespace

Pen Pen::text(std::string key) {
  Pen pen;
  pen.mKind = Kind::Text;
  pen.mKey = std::move(key);
  return pen;
}

Pen Pen::digit(std::string key, Weight weight, std::string text, std::string lang) {
  Pen pen;
  pen.mKind = Kind::Digit;
  pen.mKey = std::move(key);
  pen.mThin = weight == Weight::Thin;
  pen.mText = std::move(text);
  pen.mLang = std::move(lang);
  return pen;
}

Face Pen::face() const {
  if (mKind == Kind::Text) return textFace(mKey);
  // Layout normally runs on one thread; the lock keeps the cache sound if two engines lay out at once.
  static std::mutex lock;
  static std::map<Pen, Face> faces;
  std::lock_guard guard(lock);
  auto found = faces.find(*this);
  // Runs with the lock held, so digitFace must not call face() on a digit pen, or the thread would
  // block on itself.
  if (found == faces.end()) found = faces.emplace(*this, digitFace(*this)).first;
  // Returned by value, so callers need no lock to read it.
  return found->second;
}

double Pen::scale(std::string_view text) const {
  Face f = face();
  if (Scripts::hasHangul(text)) return f.scaleHangul;
  if (Scripts::hasAsciiLetterOrDigit(text)) return f.scaleLatin;
  return 1;
}

}  // namespace marquo

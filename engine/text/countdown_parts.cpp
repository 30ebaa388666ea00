/*
 * Turns the state of a countdown into an ordered list of parts: plain text, raised signs, words
 * and single-digit fields. `parts` chooses the form from the phase and `dday.form`, and takes its
 * wording from `words`, which resolves a language to a string table. Digit fields carry a key and
 * a position instead of a value, so the list fixes how many digits there are but not which ones
 * show.
 */
#include "engine/text/countdown_parts.h"

#include "engine/text/countdown_split.h"
#include "platform/unicode/text.h"

namespace marquo::Layout {

namespace {

using Table = std::map<std::string, std::string>;

const std::string* lookup(const Table& table, const std::string& key) {
  auto it = table.find(key);
  return it == table.end() ? nullptr : &it->second;
}

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
  // The search resumes behind the inserted text, so a replacement that itself contains `what` is
  // not replaced again. `what` must not be empty, as an empty string matches everywhere.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

std::string plural(const std::string& code, std::int64_t n) {
  if (n == 1) return "one";
  if (code == "ru" || code == "pl") {
    // Here 2 and 22 give "few", while 5 and 12 give "many": the tens check takes 12 to 14 out of
    // the 2 to 4 rule.
    const std::int64_t units = n % 10;
    const std::int64_t tens = n % 100;
    return units >= 2 && units <= 4 && !(tens >= 12 && tens <= 14) ? "few" : "many";
  }
  return "other";
}

PartText plain(std::string text) {
  return PartText{.text = std::move(text), .lift = std::nullopt, .word = false, .typed = false};
}
PartText raised(const std::string& mark) {
  return PartText{.text = mark, .lift = mark, .word = false, .typed = false};
}
PartText word(std::string text) {
  return PartText{.text = std::move(text), .lift = std::nullopt, .word = true, .typed = false};
}

void addFields(std::vector<Part>& parts, const std::string& key, int k) {
  for (int j = 0; j < k; ++j) parts.push_back(PartField{key, k, j});
}

}  // namespace

int decimalCount(std::int64_t value) {
  int count = 1;
  for (std::int64_t v = value; v >= 10; v /= 10) ++count;
  return count;
}

Words words(const std::string& lang,
            const std::map<std::string, std::map<std::string, std::string>>& tables) {
  const std::string code = lang.substr(0, 2);
  auto found = tables.find(lang);
  // The search goes from the full tag to its first two characters and then to English, so "pt-BR"
  // tries "pt-BR", "pt" and "en".
  if (found == tables.end()) found = tables.find(code);
  if (found == tables.end()) found = tables.find("en");
  const Table table = found == tables.end() ? Table{} : found->second;

  const std::string* unitTemplate = lookup(table, "unit");
  const std::string unit = unitTemplate ? *unitTemplate : "{{n}}d ";
  const std::size_t cut = unit.find("{{n}}");
  std::pair<std::string, std::string> affixes;
  if (cut == std::string::npos) {
    affixes.first = unit;
  } else {
    affixes.first = unit.substr(0, cut);
    const std::string rest = unit.substr(cut + 5);
    // "{{n}}d " splits into "" and "d ". A second "{{n}}" ends the suffix, and the text from there
    // on is dropped.
    affixes.second = rest.substr(0, rest.find("{{n}}"));
  }

  Words out;
  out.unit = affixes;
  // The table and code are captured by copy, so the returned function does not depend on the
  // arguments of `words` staying alive.
  out.day = [table, code](std::int64_t n) {
    const std::string* chosen = lookup(table, "days_" + plural(code, n));
    if (!chosen) chosen = lookup(table, "days_other");
    if (!chosen) chosen = lookup(table, "days");
    return replaceAll(chosen ? *chosen : std::string("{{count}}"), "{{count}}", std::to_string(n));
  };
  return out;
}

std::vector<Part> parts(const Dday& dday, const DdayNow& state, double at, const std::string& lang,
                        const Strings::Table& strings) {
  std::vector<Part> out;
  if (state.phase == "day") {
    // Trimming just decides whether the text counts as blank; the part keeps the text as given,
    // outer spaces included.
    if (dday.arrive.on && !unicode::trim(dday.arrive.text, unicode::Trim::WhitespaceAndNewlines).empty()) {
      out.push_back(PartText{.text = dday.arrive.text, .lift = std::nullopt, .word = false, .typed = true});
    } else {
      out = {plain("D"), raised("-"), plain("DAY")};
    }
    return out;
  }
  const Words w = words(lang, strings);
  if (dday.form == "d") {
    const std::string sign = state.phase == "before" ? "-" : "+";
    out = {plain("D"), raised(sign), plain(std::to_string(state.days))};
  } else if (dday.form == "days") {
    out.push_back(word(w.day(state.days)));
  } else {
    auto fields = split(at, state.target);
    if (dday.form != "hms") {
      if (!w.unit.first.empty()) out.push_back(word(w.unit.first));
      // Days get as many fields as they have digits, so 100 days takes three and 99 takes two,
      // whereas hours beside days are fixed at two.
      addFields(out, "d", decimalCount(fields["d"]));
      out.push_back(word(w.unit.second));
      addFields(out, "h", 2);
    } else {
      addFields(out, "hh", decimalCount(fields["hh"]));
    }
    out.push_back(raised(":"));
    addFields(out, "m", 2);
    out.push_back(raised(":"));
    addFields(out, "s", 2);
  }
  return out;
}

}  // namespace marquo::Layout

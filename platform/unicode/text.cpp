/*
 * Measures, cuts, trims and normalises UTF-8 text through ICU. Scalar walks share two decoding
 * helpers that move a byte offset, and the grapheme functions rest on one list of cluster ends
 * found with a break iterator kept per thread. The normalising functions go through UTF-16 and
 * back; when ICU reports a failure they log it and return the source with malformed bytes
 * replaced.
 */
#include "platform/unicode/text.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include "platform/log/log.h"

namespace marquo::unicode {
namespace {

bool isTrimmed(UChar32 c, Trim what) {
  // The decoders report a malformed sequence as a negative value; it is never trimmed, so trimming
  // stops there.
  if (c < 0) return false;
  // The no-break space U+00A0 is a space separator and is trimmed here, while line breaks are not.
  if (what == Trim::Horizontal) return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR;
  return u_isUWhiteSpace(c) != 0;
}

// ICU's UTF-8 macros cast in the C style inside.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wconversion"

// Decodes the scalar that starts at `offset` and moves `offset` past it.
UChar32 nextScalar(std::string_view text, std::size_t& offset) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  auto position = static_cast<std::int32_t>(offset);
  UChar32 c = 0;
  // Advances past malformed bytes as well, so callers that loop until the end of the text finish.
  U8_NEXT(bytes, position, length, c);
  offset = static_cast<std::size_t>(position);
  return c;
}

// The scalar that ends at `end` and moves `end` to its start.
UChar32 previousScalar(std::string_view text, std::size_t& end) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  auto position = static_cast<std::int32_t>(end);
  UChar32 c = 0;
  // Reads backwards and no further than byte 0; `end` must be above 0 on entry.
  U8_PREV(bytes, 0, position, c);
  end = static_cast<std::size_t>(position);
  return c;
}

#pragma GCC diagnostic pop

// The thread owns the iterator, so callers must not delete it. The initialiser runs once a thread:
// after a failure the null stays, and callers have to handle it.
icu::BreakIterator* characterIterator() {
  // One iterator per thread: making one loads the break rules.
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
      log::systemLog(
          std::string("[MarquoEngine] BreakIterator::createCharacterInstance failed: ") + u_errorName(status),
          log::Level::Error);
      made.reset();
    }
    return made;
  }();
  return iterator.get();
}

}  // namespace

std::size_t scalarCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < text.size(); ++count) nextScalar(text, offset);
  return count;
}

std::vector<std::size_t> graphemeEnds(std::string_view text) {
  std::vector<std::size_t> ends;
  if (text.empty()) return ends;
  icu::BreakIterator* iterator = characterIterator();
  UErrorCode status = U_ZERO_ERROR;
  // The UText reads the caller's bytes in place, so boundaries come out as UTF-8 byte offsets. An
  // 'e' followed by U+0301 is 3 bytes and gives the single end 3.
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
  if (iterator != nullptr && U_SUCCESS(status)) iterator->setText(utext, status);
  if (iterator == nullptr || U_FAILURE(status)) {
    // Without break rules every scalar is its own character.
    for (std::size_t offset = 0; offset < text.size();) {
      nextScalar(text, offset);
      ends.push_back(offset);
    }
  } else {
    // The first boundary is the start of the text, not an end, so it is passed over and collecting
    // begins with `next`.
    iterator->first();
    for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next()) {
      ends.push_back(static_cast<std::size_t>(end));
    }
    // Leave no pointer to the caller's text behind in the shared iterator.
    UErrorCode ignored = U_ZERO_ERROR;
    UText* empty = utext_openUTF8(nullptr, "", 0, &ignored);
    iterator->setText(empty, ignored);
    utext_close(empty);
  }
  utext_close(utext);
  return ends;
}

// The result is a view into the caller's text and lives no longer than it.
std::string_view graphemePrefix(std::string_view text, std::size_t count) {
  if (count == 0) return text.substr(0, 0);
  const std::vector<std::size_t> ends = graphemeEnds(text);
  if (count >= ends.size()) return text;
  // Ends 1, 4, 5 with a count of 2 give the first 4 bytes. The checks above keep the index in
  // range.
  return text.substr(0, ends[count - 1]);
}

std::size_t graphemeCount(std::string_view text) {
  return graphemeEnds(text).size();
}

std::string_view trim(std::string_view text, Trim what) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    // Decoding moves a copy of the offset, and `start` follows only once the scalar proves to be
    // white space; the backward loop does the same.
    if (!isTrimmed(nextScalar(text, next), what)) break;
    start = next;
  }
  std::size_t end = text.size();
  // Stopping at `start` keeps the length from going negative: for text that is all white space
  // both meet at the end and the view is empty.
  while (end > start) {
    std::size_t previous = end;
    if (!isTrimmed(previousScalar(text, previous), what)) break;
    end = previous;
  }
  return text.substr(start, end - start);
}

std::string composed(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU owns this shared instance; it must not be deleted.
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  const icu::UnicodeString source =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  if (U_FAILURE(status) || nfc == nullptr) {
    log::systemLog(std::string("[MarquoEngine] NFC normaliser unavailable: ") + u_errorName(status),
                   log::Level::Error);
    std::string same;
    source.toUTF8String(same);
    return same;
  }
  const icu::UnicodeString normal = nfc->normalize(source, status);
  std::string out;
  if (U_FAILURE(status)) {
    log::systemLog(std::string("[MarquoEngine] NFC normalisation failed: ") + u_errorName(status),
                   log::Level::Error);
    source.toUTF8String(out);
    return out;
  }
  normal.toUTF8String(out);
  return out;
}

namespace {

// The voicing marks of kana are marks of their own letters, not accents.
bool isDiacritic(UChar32 c) {
  return u_charType(c) == U_NON_SPACING_MARK && c != 0x3099 && c != 0x309A;
}

}  // namespace

bool isValidUTF8(std::string_view text) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    // A correctly encoded U+FFFD decodes to a positive value and so counts as valid.
    if (nextScalar(text, offset) < 0) return false;
  }
  return true;
}

std::string withReplacement(std::string_view bytes) {
  if (isValidUTF8(bytes)) return std::string(bytes);
  // ICU's UTF-8 reader replaces every maximal ill-formed subsequence with U+FFFD.
  const icu::UnicodeString read =
      icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<std::int32_t>(bytes.size())));
  std::string out;
  read.toUTF8String(out);
  return out;
}

std::string searchFolded(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU calls do nothing once the status holds a failure, so the three lookups can share one
  // check.
  const icu::Normalizer2* folding = icu::Normalizer2::getNFKCCasefoldInstance(status);
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  const icu::UnicodeString source =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  std::string out;
  if (U_FAILURE(status) || folding == nullptr || nfd == nullptr || nfc == nullptr) {
    log::systemLog(std::string("[MarquoEngine] search folding unavailable: ") + u_errorName(status),
                   log::Level::Error);
    source.toUTF8String(out);
    return out;
  }
  // The case folding leaves its result composed, so it is decomposed afterwards to set the accents
  // apart: U+00C9 folds to U+00E9, then splits into 'e' and U+0301, and the loop drops the mark.
  const icu::UnicodeString decomposed = nfd->normalize(folding->normalize(source, status), status);
  icu::UnicodeString bare;
  // Steps by code point, so a surrogate pair is read once and not split.
  for (std::int32_t index = 0; index < decomposed.length(); index = decomposed.moveIndex32(index, 1)) {
    const UChar32 c = decomposed.char32At(index);
    if (!isDiacritic(c)) bare.append(c);
  }
  // Joins what was kept: U+304C was split into U+304B and U+3099, and becomes U+304C again.
  const icu::UnicodeString result = nfc->normalize(bare, status);
  if (U_FAILURE(status)) {
    log::systemLog(std::string("[MarquoEngine] search folding failed: ") + u_errorName(status),
                   log::Level::Error);
    source.toUTF8String(out);
    return out;
  }
  result.toUTF8String(out);
  return out;
}

}  // namespace marquo::unicode

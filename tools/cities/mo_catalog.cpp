/*
 * Reads a gettext message catalogue into a map from message id to translation. readCatalogue loads
 * the whole file, settles the byte order from the first word, takes the entry count and two table
 * offsets from the header, and walks both tables in step. Offsets go through Reader, which gives
 * nothing when they lead outside the file, and that ends the run with an error.
 */
#include "tools/cities/mo_catalog.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string_view>

namespace marquo::cities {
namespace {

constexpr std::uint32_t MAGIC = 0x950412de;
constexpr std::uint32_t MAGIC_SWAPPED = 0xde120495;

struct Reader {
  // Only a view: the string it looks into must outlive the reader.
  std::string_view bytes;
  bool swapped = false;

  std::optional<std::uint32_t> word(std::size_t offset) const {
    // Subtracting after the first test cannot wrap. With 10 bytes, offset 7 leaves 3, too few for
    // a word.
    if (offset > bytes.size() || bytes.size() - offset < 4) return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    if (swapped)
      return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
  }

  // The string the descriptor at `offset` (length, then position) points at.
  std::optional<std::string_view> text(std::size_t offset) const {
    const auto length = word(offset);
    const auto position = word(offset + 4);
    if (!length || !position || *position > bytes.size() || bytes.size() - *position < *length)
      return std::nullopt;
    return bytes.substr(*position, *length);
  }
};

}  // namespace

std::optional<Catalogue> readCatalogue(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open " + file.string();
    return std::nullopt;
  }
  std::ostringstream whole;
  whole << in.rdbuf();
  if (!in) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  const std::string bytes = whole.str();
  Reader reader{bytes};
  const auto magic = reader.word(0);
  // Must be set before the header words are read, as they depend on the byte order.
  if (magic == MAGIC_SWAPPED) reader.swapped = true;
  if (!magic || (*magic != MAGIC && *magic != MAGIC_SWAPPED)) {
    error = file.string() + " is not a message catalogue";
    return std::nullopt;
  }
  const auto count = reader.word(8);
  const auto originals = reader.word(12);
  const auto translations = reader.word(16);
  if (!count || !originals || !translations) {
    error = file.string() + " has a cut-off header";
    return std::nullopt;
  }
  Catalogue catalogue;
  for (std::uint32_t index = 0; index < *count; ++index) {
    // Descriptors are 8 bytes apart; widening before the multiplication keeps a large index from
    // wrapping at 32 bits.
    const auto id = reader.text(std::size_t(*originals) + std::size_t(index) * 8);
    const auto translation = reader.text(std::size_t(*translations) + std::size_t(index) * 8);
    if (!id || !translation) {
      error = file.string() + " has an entry outside the file";
      return std::nullopt;
    }
    // Plural forms and the header carry NUL-separated parts or an empty id: not names.
    if (id->empty() || id->find('\0') != std::string_view::npos) continue;
    // Without a NUL, find gives npos and substr keeps the whole text. The strings are copied
    // because the views end with `bytes`.
    catalogue.emplace(std::string(*id), std::string(translation->substr(0, translation->find('\0'))));
  }
  return catalogue;
}

}  // namespace marquo::cities

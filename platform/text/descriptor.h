#pragma once
// A font descriptor: which face a font is made from, and the cascade list of descriptors
// tried, in order, for characters that face lacks. A plain value sharing its source: copies
// of one descriptor compare equal; two descriptors made separately from the same file do not
// (they are different descriptors of the same face).
//
// A descriptor from a file reads the file's first face without registering the font with
// the system or with fontconfig. A descriptor by name is looked up through fontconfig (the
// PostScript name of an installed font, or a family name, the project's aliases applied) the
// first time a font is made from it; a name fontconfig does not know gives its default font.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/font_face.h"

namespace marquo::text {

class Descriptor {
 public:
  // Nothing when the file is missing, unreadable or holds no scalable face.
  static std::optional<Descriptor> fromFile(const std::filesystem::path& file);
  static Descriptor named(std::string name);

  // The file a descriptor from a file was made from; nothing for one by name.
  std::optional<std::filesystem::path> file() const;
  // The name a descriptor by name was given; empty for one from a file.
  const std::string& name() const;
  const std::vector<Descriptor>& cascade() const;
  // A copy with the cascade list set (replacing any the descriptor had).
  Descriptor withCascade(std::vector<Descriptor> cascade) const;

  // The face, resolved once; null only when nothing at all can be loaded.
  std::shared_ptr<const FontFace> face() const;

  // Same source (the same descriptor or a copy of it) and equal cascades.
  bool operator==(const Descriptor& other) const;

 private:
  struct Source;
  explicit Descriptor(std::shared_ptr<Source> source);
  std::shared_ptr<Source> mSource;
  std::shared_ptr<const std::vector<Descriptor>> mCascade;
};

}  // namespace marquo::text

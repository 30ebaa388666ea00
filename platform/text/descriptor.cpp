/*
 * Pairs a shared source with an optional cascade list. A source made from a file has its face from
 * the start, while one made from a name looks it up on the first face() call, and copies share
 * that one result. The cascade is held apart from the source, so a copy can carry another list
 * without changing the original.
 */
#include "platform/text/descriptor.h"

#include <mutex>
#include <utility>

#include "platform/text/font_config.h"

namespace marquo::text {

struct Descriptor::Source {
  std::optional<std::filesystem::path> file;
  std::string name;
  std::once_flag resolved;
  std::shared_ptr<const FontFace> face;
};

namespace {
// Lets cascade() return a reference when no list was set.
const std::vector<Descriptor>& noCascade() {
  static const std::vector<Descriptor> empty;
  return empty;
}
}  // namespace

Descriptor::Descriptor(std::shared_ptr<Source> source) : mSource(std::move(source)) {}

std::optional<Descriptor> Descriptor::fromFile(const std::filesystem::path& file) {
  auto face = FontFace::open(file, 0);
  if (!face) return std::nullopt;
  auto source = std::make_shared<Source>();
  source->file = file;
  source->face = std::move(face);
  // Uses up the flag, so face() does not run the name lookup and overwrite the face loaded here.
  std::call_once(source->resolved, [] {});
  return Descriptor(std::move(source));
}

Descriptor Descriptor::named(std::string name) {
  auto source = std::make_shared<Source>();
  source->name = std::move(name);
  return Descriptor(std::move(source));
}

std::optional<std::filesystem::path> Descriptor::file() const {
  return mSource->file;
}
const std::string& Descriptor::name() const {
  return mSource->name;
}

const std::vector<Descriptor>& Descriptor::cascade() const {
  return mCascade ? *mCascade : noCascade();
}

Descriptor Descriptor::withCascade(std::vector<Descriptor> cascade) const {
  Descriptor copy = *this;
  copy.mCascade = std::make_shared<const std::vector<Descriptor>>(std::move(cascade));
  return copy;
}

std::shared_ptr<const FontFace> Descriptor::face() const {
  Source& source = *mSource;
  // Threads arriving together wait for one lookup. A null result is kept as well and not tried
  // again.
  std::call_once(source.resolved, [&source] { source.face = FontConfig::named(source.name); });
  return source.face;
}

bool Descriptor::operator==(const Descriptor& other) const {
  return mSource == other.mSource && cascade() == other.cascade();
}

}  // namespace marquo::text

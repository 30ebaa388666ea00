/*
 * Finds the resources folder that belongs to a loaded binary and looks files up in it by name,
 * type and subfolder. A single lookup tries the subfolder and then the root, while a listing reads
 * just the folder asked for. Components are checked before they are joined, so no argument can
 * climb out with "..", and an empty root finds nothing.
 */
#include "platform/resources/bundle.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace marquo {
namespace fs = std::filesystem;
namespace {

// One path component given by a caller: no separators, no "." or "..".
bool plainComponent(std::string_view part) {
  // An empty part passes, which lets callers leave out the type; find() rejects an empty name
  // itself.
  return part != "." && part != ".." && part.find('/') == std::string_view::npos &&
         part.find('\0') == std::string_view::npos;
}

bool isFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace

Bundle::Bundle(fs::path resources) : mRoot(std::move(resources)) {}

Bundle Bundle::containing(const void* address) {
  if (const char* overridden = std::getenv("MARQUO_RESOURCES"); overridden && *overridden) {
    return Bundle(overridden);
  }
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code error;
  fs::path file = fs::canonical(info.dli_fname, error);
  if (error) file = info.dli_fname;
  // Drops the file name and its folder: "/opt/a/bin/app" gives "/opt/a/Resources".
  return Bundle(file.parent_path().parent_path() / "Resources");
}

std::optional<fs::path> Bundle::find(std::string_view name, std::string_view type,
                                     std::string_view subfolder) const {
  if (mRoot.empty() || name.empty() || !plainComponent(name) || !plainComponent(type)) return std::nullopt;
  std::string file(name);
  if (!type.empty()) {
    file += '.';
    file += type;
  }
  if (!subfolder.empty()) {
    // A subfolder may have several components ("Contents/Helpers"), each plain.
    fs::path folder = mRoot;
    for (const auto& part : fs::path(subfolder)) {
      // A leading slash arrives as a component of its own, "/", so an absolute subfolder is
      // refused.
      if (!plainComponent(part.string())) return std::nullopt;
      folder /= part;
    }
    if (isFile(folder / file)) return folder / file;
  }
  if (isFile(mRoot / file)) return mRoot / file;
  return std::nullopt;
}

std::vector<fs::path> Bundle::all(std::string_view type, std::string_view subfolder) const {
  std::vector<fs::path> found;
  if (mRoot.empty() || !plainComponent(type)) return found;
  fs::path folder = mRoot;
  for (const auto& part : fs::path(subfolder)) {
    if (!plainComponent(part.string())) return found;
    folder /= part;
  }
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    if (!isFile(path)) continue;
    const std::string extension = path.extension().string();
    // extension() keeps the dot and only the last suffix: "a.tar.gz" matches type "gz", not
    // "tar.gz". An empty type selects files without an extension.
    if (type.empty() ? extension.empty() : extension == "." + std::string(type)) found.push_back(path);
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace marquo

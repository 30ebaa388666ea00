/*
 * Turns a bundle directory into a loaded plug-in. The property list is read first and gives two
 * names; the library's name is checked, the library opened, and its entry function asked for the
 * table of calls. That table is accepted when its version equals the host's. Each failure fills in
 * `error` and returns nothing.
 */
#include "host/saver_plugin.h"

#include <dlfcn.h>

#include <QFile>
#include <QXmlStreamReader>
#include <map>

namespace marquo::host {
namespace {

// The string values of the top-level dictionary of an XML property list; empty when the file
// cannot be read or is not one.
std::map<std::string, std::string> infoStrings(const std::filesystem::path& file) {
  std::map<std::string, std::string> strings;
  QFile input(QString::fromStdString(file.string()));
  if (!input.open(QIODevice::ReadOnly)) return strings;
  QXmlStreamReader xml(&input);
  int depth = 0;
  std::string key;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      // plist > dict > key/string: depth 3 holds the top-level entries.
      if (depth == 3 && xml.name() == u"key") {
        // readElementText also consumes the end tag, so the loop sees no EndElement for it and the
        // depth is lowered here.
        key = xml.readElementText().toStdString();
        --depth;
      } else if (depth == 3 && xml.name() == u"string" && !key.empty()) {
        strings[key] = xml.readElementText().toStdString();
        key.clear();
        --depth;
      } else if (depth == 3) {
        // A value of another type uses up its key; otherwise a later string could be stored under
        // it. A nested dictionary ends here too, and its own entries, at depth 4, are ignored.
        key.clear();
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  // A malformed file gives nothing rather than the entries read before the error.
  if (xml.hasError()) strings.clear();
  return strings;
}

}  // namespace

std::optional<SaverPlugin> SaverPlugin::load(const std::filesystem::path& bundle, std::string& error) {
  const auto info = infoStrings(bundle / "Contents" / "Info.plist");
  const auto executable = info.find("CFBundleExecutable");
  const auto principal = info.find("NSPrincipalClass");
  if (executable == info.end() || principal == info.end()) {
    error =
        "no readable Contents/Info.plist with CFBundleExecutable and NSPrincipalClass in " + bundle.string();
    return std::nullopt;
  }
  // The library's name comes from the bundle: it must stay inside Contents/MacOS.
  const std::filesystem::path name(executable->second);
  // "saver.so" passes; "../saver.so" and "/lib/saver.so" have a parent path and are refused.
  if (name.empty() || name.has_parent_path() || name == "." || name == "..") {
    error = "CFBundleExecutable is not a file name: " + executable->second;
    return std::nullopt;
  }
  const auto library = bundle / "Contents" / "MacOS" / name;
  // RTLD_NOW makes an unresolved function fail here, with a message, instead of at its first call.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = "dlopen " + library.string() + ": " + (why ? why : "unknown error");
    return std::nullopt;
  }
  auto* function = reinterpret_cast<MarquoSaverEntryFunction>(dlsym(handle, MARQUO_SAVER_ENTRY_SYMBOL));
  const MarquoSaverEntry* entry = function ? function() : nullptr;
  if (!entry || entry->version != MARQUO_SAVER_ENTRY_VERSION) {
    error = library.string() + " has no " MARQUO_SAVER_ENTRY_SYMBOL " of version " +
            std::to_string(MARQUO_SAVER_ENTRY_VERSION);
    dlclose(handle);
    return std::nullopt;
  }
  // The handle is dropped without dlclose, which keeps the library mapped and `entry` valid.
  return SaverPlugin(entry, principal->second, bundle);
}

}  // namespace marquo::host

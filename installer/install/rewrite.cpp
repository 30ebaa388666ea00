// Rewriting the wallpaper store: read, change, quit the settings, read again, back up, write,
// reload, verify.
#include <chrono>
#include <system_error>

#include "installer/install/files.h"
#include "installer/install/install.h"
#include "platform/loop/loop.h"
#include "platform/plist/property_list.h"

namespace marquo::installer::Install {

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The changed store of `bytes` in its binary form; nothing when the bytes are no dictionary,
// the change declines, or the result cannot be encoded. `original` receives the store as read.
std::optional<Bytes> changed(const Bytes& bytes, const std::function<bool(plist::Dictionary&)>& change,
                             plist::Dictionary& original) {
  auto tree = plist::read(bytes);
  plist::Dictionary* store = tree ? tree->as<plist::Dictionary>() : nullptr;
  if (store == nullptr) return std::nullopt;
  original = *store;
  if (!change(*store)) return std::nullopt;
  return plist::writeBinary(*tree);
}

// The backup of the store as it is on disk now, unless an existing backup must be kept
// because the store already holds this screen saver's choice (the backup then is the user's
// store from before the first install).
bool backUp(const Bytes& current, const plist::Dictionary& store, fs::perms permissions) {
  std::error_code error;
  const fs::path copy = backup();
  if (fs::exists(fs::symlink_status(copy, error)) && selectsSaver(store, module())) return true;
  return files::writeAtomically(copy, current, permissions);
}

}  // namespace

bool rewrite(Backup withBackup, const std::function<bool(plist::Dictionary&)>& change) {
  const fs::path store = index();
  if (store.empty()) return false;
  const auto first = files::readWhole(store);
  if (!first) return false;
  plist::Dictionary original;
  auto encoded = changed(*first, change, original);
  if (!encoded) return false;

  // The settings may write the store while they quit; what they leave is what gets changed.
  quitSettings();
  const auto current = files::readWhole(store);
  if (!current) return false;
  if (*current != *first) {
    encoded = changed(*current, change, original);
    if (!encoded) return false;
  }

  std::error_code error;
  const fs::perms permissions = fs::status(store, error).permissions();
  if (error) return false;
  if (withBackup == Backup::On && !backUp(*current, original, permissions)) return false;
  if (!files::writeAtomically(store, *encoded, permissions)) return false;
  reloadHosts();
  const auto written = files::readWhole(store);
  return written && *written == *encoded;
}

bool select() {
  const std::string address = module();
  if (address.empty()) return false;
  const auto choice = choiceRecord(address);
  if (!choice) return false;
  const plist::Date lastSet = loop::hasCurrent()
                                  ? plist::Date::fromSecondsSince1970(loop::current().wallSeconds())
                                  : plist::Date::fromSystem(std::chrono::system_clock::now());
  return rewrite(Backup::On, [&](plist::Dictionary& store) { return selectIn(store, *choice, lastSet); });
}

}  // namespace marquo::installer::Install

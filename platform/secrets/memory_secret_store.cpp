/*
 * Answers from a map, with the keyring state checked around each lookup so callers meet the
 * outcomes a real keyring gives.
 */
#include "platform/secrets/memory_secret_store.h"

namespace marquo::secrets {

bool MemorySecretStore::store(const ItemName& name, std::string_view secret) {
  if (mKeyring != Keyring::Open) return false;
  mItems[name] = std::string(secret);
  return true;
}

ReadResult MemorySecretStore::read(const ItemName& name) {
  if (mKeyring == Keyring::Missing) return {ReadResult::Status::Failed, {}};
  const auto found = mItems.find(name);
  // Looked up before the lock check, so a locked keyring still answers NoItem for a name it lacks.
  if (found == mItems.end()) return {ReadResult::Status::NoItem, {}};
  if (mKeyring == Keyring::Locked) return {ReadResult::Status::Locked, {}};
  return {ReadResult::Status::Found, found->second};
}

bool MemorySecretStore::remove(const ItemName& name) {
  if (mKeyring == Keyring::Missing) return false;
  const auto found = mItems.find(name);
  // Nothing to delete counts as success, even while locked.
  if (found == mItems.end()) return true;
  if (mKeyring == Keyring::Locked) return false;
  mItems.erase(found);
  return true;
}

}  // namespace marquo::secrets

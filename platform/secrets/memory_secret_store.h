#pragma once
// A credential store in memory, for tests: the items live as long as the object. A test can
// make its keyring locked (reads of existing items give Locked, stores fail) or missing
// (every call fails), as a real keyring can be.
#include <map>

#include "platform/secrets/secret_store.h"

namespace marquo::secrets {

class MemorySecretStore : public SecretStore {
 public:
  enum class Keyring { Open, Locked, Missing };

  bool store(const ItemName& name, std::string_view secret) override;
  ReadResult read(const ItemName& name) override;
  bool remove(const ItemName& name) override;

  void setKeyring(Keyring keyring) { mKeyring = keyring; }
  // The items as stored, whatever the keyring's state.
  const std::map<ItemName, std::string>& items() const { return mItems; }

 private:
  Keyring mKeyring = Keyring::Open;
  std::map<ItemName, std::string> mItems;
};

}  // namespace marquo::secrets

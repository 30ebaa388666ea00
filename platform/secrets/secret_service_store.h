#pragma once
// The credential store in the user's keyring, through the Secret Service (libsecret): items of
// the schema "studio.pellwick.marquo.Secret" with the attributes "service" and "account",
// stored in the default collection (the login keyring).
//
// A locked keyring is told apart from a missing item: the read searches every item, locked
// ones included, and asks the item found whether it is locked, instead of taking "no secret"
// for "no item". Nothing here prompts the user; a store into a locked keyring fails. Failures
// are logged with libsecret's error text, never with the secret.
#include "platform/log/log.h"
#include "platform/secrets/secret_store.h"

namespace marquo::secrets {

class SecretServiceStore : public SecretStore {
 public:
  explicit SecretServiceStore(log::Logger log);

  bool store(const ItemName& name, std::string_view secret) override;
  ReadResult read(const ItemName& name) override;
  bool remove(const ItemName& name) override;

 private:
  log::Logger mLog;
};

}  // namespace marquo::secrets

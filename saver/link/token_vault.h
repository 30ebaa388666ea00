#pragma once
// The device's bearer token in the credential store: one item named by the plug-in's module
// and the account "token".
//
// A write counts only once reading the item back gives the token, so a locked or missing
// keyring is never taken for a stored token. When the store cannot be reached the token lives
// in the link's memory for the process; the log says so once per vault and never shows the
// token. Main thread only.
#include <optional>
#include <string>

#include "platform/log/log.h"
#include "platform/secrets/secret_store.h"

namespace marquo {

class TokenVault {
 public:
  TokenVault(secrets::SecretStore& store, std::string module, log::Logger log);

  // The stored token; none when the store holds no item. When the store cannot be read
  // (locked, missing), `held`, the token the link already has in memory.
  std::optional<std::string> read(const std::optional<std::string>& held);
  // Stores the token, or deletes the item for none. True only when the store verifiably holds
  // exactly that afterwards.
  bool keep(const std::optional<std::string>& token);

 private:
  void unreachable();

  secrets::SecretStore& mStore;
  secrets::ItemName mItem;
  log::Logger mLog;
  bool mToldUnreachable = false;
};

}  // namespace marquo

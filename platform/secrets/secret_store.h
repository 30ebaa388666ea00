#pragma once
// The credential store: one generic secret item per service and account, holding one text.
//
// `SecretServiceStore` keeps the items in the user's keyring through the Secret Service;
// `MemorySecretStore` keeps them in memory for tests and can play a locked or missing keyring.
// Calls are synchronous and meant for the main thread; each takes a few milliseconds against
// a running keyring. No implementation logs or shows a secret.
#include <string>
#include <string_view>

namespace marquo::secrets {

// Which item: the plug-in names its device token by its module, e.g.
// {"studio.pellwick.marquo.saver", "token"}.
struct ItemName {
  std::string service;
  std::string account;

  auto operator<=>(const ItemName&) const = default;
};

struct ReadResult {
  enum class Status {
    Found,   // `secret` holds the item's text
    NoItem,  // the keyring is open and holds no such item
    Locked,  // the item exists but its keyring is locked, so its secret cannot be read
    Failed,  // no keyring service, or it failed; the item may or may not exist
  };
  Status status = Status::Failed;
  std::string secret;
};

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // Writes the item, replacing one of the same name; true only when the keyring took it.
  virtual bool store(const ItemName& name, std::string_view secret) = 0;
  virtual ReadResult read(const ItemName& name) = 0;
  // Deletes the item; true when no such item is left (it was deleted, or there was none),
  // false when the keyring could not be asked or refused.
  virtual bool remove(const ItemName& name) = 0;
};

}  // namespace marquo::secrets

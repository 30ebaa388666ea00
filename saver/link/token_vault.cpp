/*
 * Keeps one credential item and confirms each change by reading it back. `read` and `keep` share
 * one latch, so whichever fails first logs the error and later failures stay silent.
 */
#include "saver/link/token_vault.h"

namespace marquo {

using Status = secrets::ReadResult::Status;

TokenVault::TokenVault(secrets::SecretStore& store, std::string module, log::Logger log)
    : mStore(store), mItem{std::move(module), "token"}, mLog(std::move(log)) {}

std::optional<std::string> TokenVault::read(const std::optional<std::string>& held) {
  secrets::ReadResult result = mStore.read(mItem);
  if (result.status == Status::Found) return std::move(result.secret);
  if (result.status == Status::NoItem) return std::nullopt;
  // Neither found nor absent: answering none here would make a locked store look like a device
  // without a token.
  unreachable();
  return held;
}

bool TokenVault::keep(const std::optional<std::string>& token) {
  bool kept = false;
  if (token) {
    const secrets::ReadResult back = mStore.store(mItem, *token) ? mStore.read(mItem) : secrets::ReadResult{};
    kept = back.status == Status::Found && back.secret == *token;
  } else {
    // A deletion counts only when the read answers NoItem; a read that fails proves nothing.
    kept = mStore.remove(mItem) && mStore.read(mItem).status == Status::NoItem;
  }
  if (!kept) unreachable();
  return kept;
}

void TokenVault::unreachable() {
  if (mToldUnreachable) return;
  mToldUnreachable = true;
  mLog.error("credential store unavailable: the device token is kept in memory until the screen saver quits");
}

}  // namespace marquo

#pragma once
// The link's persistent state with the web control service: the device token, the pairing,
// the synced documents and the pairing code.
//
// Its stored form (the defaults key "state") is one JSON object. "linked" (boolean), "rev"
// (integer), "docs" (document id to {"kind": string, "body": Base64}) and "codeUntil" (number)
// are required; "play" and "settings" (Base64) and "code" (string) are present only when set.
// A missing required key, null in one, a value of the wrong type or Base64 that does not decode
// makes the whole state unreadable; unknown keys are ignored. The token is never written; a
// "token" found in an older stored state is read so that it can be moved to the credential store.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/json.h"
#include "saver/link/link_doc.h"

namespace marquo {

struct LinkSaved {
  std::optional<std::string> token;  // the bearer token; lives in the credential store
  bool linked = false;               // paired with a user's account
  std::int64_t rev = 0;              // the document revision up to which `docs` is complete
  std::map<std::string, LinkDoc> docs;
  std::optional<std::string> play;      // JSON text of the device's play selection
  std::optional<std::string> settings;  // JSON text of the device's settings
  std::optional<std::string> code;      // the pairing code, six characters
  double codeUntil = 0;                 // when the code expires, seconds since 1970; 0 unknown

  // The state read from its stored bytes, the token included when they carry one; nothing when
  // they are not a readable state.
  static std::optional<LinkSaved> fromStored(std::string_view bytes);
  // The stored bytes, without the token.
  std::string stored() const;
  // The stored bytes of an older state that still carries `token`: only for leaving a token
  // found there in place until the credential store has taken it.
  std::string storedWithToken(const std::string& legacyToken) const;

 private:
  json::Value storedObject() const;
};

}  // namespace marquo

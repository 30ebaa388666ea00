// The device token in a real gnome-keyring on a private session bus.
#include <gtest/gtest.h>

#include "platform/secrets/secret_service_store.h"
#include "tests/fakes/keyring_session.h"
#include "tests/saver/link/link_fixture.h"

namespace marquo::testing {
namespace {

// Puts a vault over a real keyring in place of the fixture's own, so that moving the token is
// tried against the secret service itself.
class KeyringLinkToken : public LinkFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(session.error(), "");
    LinkFixture::SetUp();
    // Set after LinkFixture::SetUp and before any make(), so the links of the test use this vault.
    vault = std::make_unique<TokenVault>(userKeyring, "studio.pellwick.marquo.saver",
                                         log::Logger("studio.pellwick.marquo.saver", "link"));
  }

  // Asks the keyring directly, not through the vault under test. A locked keyring and a missing
  // entry both give none.
  std::optional<std::string> keyringToken() {
    const secrets::ReadResult read = userKeyring.read({"studio.pellwick.marquo.saver", "token"});
    if (read.status != secrets::ReadResult::Status::Found) return std::nullopt;
    return read.secret;
  }

  // Declared before userKeyring, so the session exists when the store is built and outlives it.
  fakes::KeyringSession session;
  secrets::SecretServiceStore userKeyring{log::Logger("studio.pellwick.marquo.saver", "link")};
};

TEST_F(KeyringLinkToken, AnOlderStatesTokenMovesIntoTheKeyringAndStaysPutWhileItIsLocked) {
  storeState(R"({"linked":true,"rev":1,"docs":{},"codeUntil":0,"token":"tok-A"})", std::nullopt);
  make();
  EXPECT_EQ(keyringToken(), "tok-A");
  EXPECT_EQ(defaultsText().find("tok-A"), std::string::npos);

  ASSERT_TRUE(session.lockDefaultCollection());
  // The keyring still holds tok-A behind its lock, and the newer tok-B from the state must be the
  // one in use.
  storeState(R"({"linked":true,"rev":1,"docs":{},"codeUntil":0,"token":"tok-B"})", std::nullopt);
  make();
  EXPECT_EQ(link->saved().token, "tok-B");                     // in memory
  EXPECT_NE(defaultsText().find("tok-B"), std::string::npos);  // where it was found, not lost
  for (const std::string& line : logs.messages()) EXPECT_EQ(line.find("tok-"), std::string::npos) << line;
}

}  // namespace
}  // namespace marquo::testing

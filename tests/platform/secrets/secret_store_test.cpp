// The credential store against a real gnome-keyring in a private session bus, and the
// in-memory store that stands in for it in other tests.
#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/secrets/memory_secret_store.h"
#include "platform/secrets/secret_service_store.h"
#include "tests/fakes/keyring_session.h"

namespace marquo::secrets {
namespace {

using Status = ReadResult::Status;

// The two names share their first part and differ in the second, so mixing up items would show.
const ItemName TOKEN{"studio.pellwick.marquo.saver", "token"};
const ItemName OTHER{"studio.pellwick.marquo.saver", "other"};

class KeyringSecretStore : public ::testing::Test {
 protected:
  // An empty error means the private session came up; otherwise the test stops before using the
  // store.
  void SetUp() override { ASSERT_EQ(session.error(), ""); }

  // Declared before the store so that the session exists when the store is made and is still there
  // when it is destroyed.
  fakes::KeyringSession session;
  SecretServiceStore store{log::Logger("studio.pellwick.marquo.saver", "link")};
};

TEST_F(KeyringSecretStore, StoresReplacesReadsAndRemovesAnItem) {
  EXPECT_EQ(store.read(TOKEN).status, Status::NoItem);
  ASSERT_TRUE(store.store(TOKEN, "first-token"));
  // Storing under a name already in use must replace the secret, which the read below confirms.
  ASSERT_TRUE(store.store(TOKEN, "second-token"));
  ASSERT_TRUE(store.store(OTHER, "other-secret"));

  const ReadResult read = store.read(TOKEN);
  EXPECT_EQ(read.status, Status::Found);
  EXPECT_EQ(read.secret, "second-token");
  EXPECT_EQ(store.read(OTHER).secret, "other-secret");
  EXPECT_EQ(store.read({"studio.pellwick.marquo.saver", "absent"}).status, Status::NoItem);

  EXPECT_TRUE(store.remove(TOKEN));
  EXPECT_EQ(store.read(TOKEN).status, Status::NoItem);
  EXPECT_EQ(store.read(OTHER).secret, "other-secret");
  EXPECT_TRUE(store.remove(TOKEN)) << "removing what is not there leaves no item";
}

TEST_F(KeyringSecretStore, ALockedKeyringIsToldApartFromAMissingItem) {
  // The item has to be stored before locking, since a locked keyring accepts none.
  ASSERT_TRUE(store.store(TOKEN, "kept-token"));
  ASSERT_TRUE(session.lockDefaultCollection());
  log::Capture capture;

  EXPECT_EQ(store.read(TOKEN).status, Status::Locked);
  // An absent item is reported as absent even while locked, so Locked tells the caller that an
  // item does exist.
  EXPECT_EQ(store.read(OTHER).status, Status::NoItem);
  EXPECT_FALSE(store.store(TOKEN, "new-token")) << "a store into a locked keyring must not claim success";
  EXPECT_FALSE(store.remove(TOKEN));
  EXPECT_EQ(store.read(TOKEN).status, Status::Locked) << "the item is still there";

  // Both the refused secret and the stored one must stay out of the messages logged during the
  // failed calls.
  for (const std::string& line : capture.messages()) {
    EXPECT_EQ(line.find("new-token"), std::string::npos) << line;
    EXPECT_EQ(line.find("kept-token"), std::string::npos) << line;
  }
}

TEST(KeyringSecretStoreWithoutService, EveryCallFailsWhenNoKeyringRuns) {
  // Starts the bus without a keyring on it. The read must then give Failed and not NoItem, as
  // nothing is known about the item.
  fakes::KeyringSession session(fakes::KeyringSession::Service::BusOnly);
  ASSERT_EQ(session.error(), "");
  SecretServiceStore store(log::Logger("studio.pellwick.marquo.saver", "link"));
  EXPECT_EQ(store.read(TOKEN).status, Status::Failed);
  EXPECT_FALSE(store.store(TOKEN, "token"));
  EXPECT_FALSE(store.remove(TOKEN));
}

TEST(MemorySecretStore, PlaysAnOpenALockedAndAMissingKeyring) {
  MemorySecretStore store;
  ASSERT_TRUE(store.store(TOKEN, "token"));
  EXPECT_EQ(store.read(TOKEN).secret, "token");
  EXPECT_EQ(store.read(OTHER).status, Status::NoItem);

  // Changing the keyring state leaves the items in place, which is why the token can be read again
  // once it is Open.
  store.setKeyring(MemorySecretStore::Keyring::Locked);
  EXPECT_EQ(store.read(TOKEN).status, Status::Locked);
  // The same answer as the real store gives for an absent item in a locked keyring, so tests using
  // this store see matching behaviour.
  EXPECT_EQ(store.read(OTHER).status, Status::NoItem);
  EXPECT_FALSE(store.store(TOKEN, "new"));
  EXPECT_FALSE(store.remove(TOKEN));

  store.setKeyring(MemorySecretStore::Keyring::Missing);
  EXPECT_EQ(store.read(TOKEN).status, Status::Failed);
  EXPECT_FALSE(store.store(OTHER, "x"));

  store.setKeyring(MemorySecretStore::Keyring::Open);
  EXPECT_EQ(store.read(TOKEN).secret, "token");
  EXPECT_TRUE(store.remove(TOKEN));
  // Also shows that the store refused while the keyring was Missing left nothing behind.
  EXPECT_TRUE(store.items().empty());
}

}  // namespace
}  // namespace marquo::secrets

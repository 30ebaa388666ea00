#pragma once
// A fixture that runs a link against the loopback web service, with a manual loop, its
// defaults in a temporary folder, a keyring in memory and neighbours that record what the
// link asks of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/defaults/store.h"
#include "platform/log/log.h"
#include "platform/loop/manual_loop.h"
#include "platform/loop/notification_centre.h"
#include "platform/net/http_client.h"
#include "platform/secrets/memory_secret_store.h"
#include "saver/link/link.h"
#include "tests/fakes/fake_web_service.h"
#include "tests/saver/link/fixed_weather.h"
#include "tests/saver/link/recording_engine.h"
#include "tests/saver/link/recording_hub.h"

namespace marquo::testing {

// A link against the loopback web service ("/marquo" on it is the API base), with a manual
// loop for its ticks and its defaults in a folder of its own.
class LinkFixture : public ::testing::Test {
 protected:
  static constexpr const char* TOKEN = "tok-7Qx";
  static constexpr const char* VERSION = "1.0.0";

  LinkFixture();
  ~LinkFixture() override;

  void SetUp() override;

  // A new link over the fixture's parts (reads the stored state and look as it is made).
  Link& make();
  // The same over another push channel (the real hub, say), its reconnection waits drawn
  // from `random`.
  Link& make(HubChannel& channel, BackOff::Random random = {});
  LinkConfig config() const;
  // Stores a state among the defaults and, when given, the token in the credential store.
  void storeState(const std::string& stateJson, const std::optional<std::string>& token);
  // A paired device's stored state with the token in the credential store.
  void storePaired(std::int64_t rev = 3);
  // Runs the Qt loop until no chain is in flight.
  void settle();
  // Runs the Qt loop until the service has seen `count` requests.
  void awaitRequests(std::size_t count);
  // "METHOD /path?query" of every request the service saw, the API base's "/marquo" dropped.
  std::vector<std::string> seen() const;
  // The whole text of the defaults file.
  std::string defaultsText() const;
  // Scripts a standing answer on a path under the API base.
  void always(const std::string& method, const std::string& path, int status, const std::string& body);
  void once(const std::string& method, const std::string& path, int status, const std::string& body);
  // The standard answers of a paired device on the current version with nothing new.
  void answerPairedDevice();

  log::Capture logs;
  loop::ManualLoop loop;
  fakes::FakeWebService service;
  // The makers' web site with the version file, in plain text as the environment may name it.
  fakes::FakeWebService site{fakes::FakeWebService::Transport::Plain};
  std::filesystem::path folder;
  std::unique_ptr<defaults::Store> store;
  secrets::MemorySecretStore keyring;
  std::unique_ptr<TokenVault> vault;
  double requestSeconds = 10;
  std::optional<std::string> api;  // the API base when not the loopback service's
  net::HttpClient http{log::Logger("studio.pellwick.marquo.saver", "net")};
  RecordingEngine engine;
  RecordingHub hub;
  FixedWeather weather;
  loop::NotificationCentre centre;
  std::unique_ptr<Link> link;
};

}  // namespace marquo::testing

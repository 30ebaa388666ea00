#pragma once
// The link's neighbours in tests: an engine, a hub and a weather client that record what the
// link asks of them, and a fixture that runs a link against the loopback web service with its
// defaults in a temporary folder.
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

namespace marquo::testing {

class RecordingEngine final : public LinkEngine {
 public:
  const SignContent& content() const override { return mContent; }
  void setContent(SignContent content) override {
    mContent = std::move(content);
    calls.push_back("content");
  }
  const SignOptions& options() const override { return mOptions; }
  void setOptions(SignOptions options) override {
    mOptions = std::move(options);
    calls.push_back("options");
  }
  std::optional<std::string> showing() const override { return shown; }
  double lastGPU() const override { return gpu; }

  std::vector<std::string> calls;  // "options" and "content", in the order they were set
  std::optional<std::string> shown;
  double gpu = 0;

 private:
  SignContent mContent;
  SignOptions mOptions;
};

class RecordingHub final : public HubChannel {
 public:
  struct Opening {
    std::string base;
    std::string token;
  };

  void open(const std::string& base, const std::string& token, Handlers given) override {
    openings.push_back({base, token});
    handlers = std::move(given);
    socket = true;
  }
  void close() override {
    if (socket) ++closes;
    socket = false;
    acknowledged = false;
  }
  bool active() const override { return socket; }
  bool connected() const override { return acknowledged; }

  std::vector<Opening> openings;
  int closes = 0;  // sockets closed with code 1000
  Handlers handlers;
  bool socket = false;
  bool acknowledged = false;
};

class FixedWeather final : public WeatherFeed {
 public:
  WeatherPlan plan() const override { return weather; }
  std::optional<TempReading> temp() const override { return temperature; }
  void start() override { ++starts; }
  void stop() override { ++stops; }
  void changed() override { events.push_back("changed"); }

  WeatherPlan weather;
  std::optional<TempReading> temperature;
  int starts = 0;
  int stops = 0;
  std::vector<std::string> events;
};

}  // namespace marquo::testing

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

// The process's link and the parts it runs on in the plug-in.
#include "platform/secrets/secret_service_store.h"
#include "saver/link/link.h"
#include "saver/link/shared_sign_engine.h"
#include "saver/words/words.h"

namespace marquo {
namespace {

// The push channel and the weather client the plug-in's link uses while neither is built in:
// a hub that never opens, so the link polls the service every minute, and a clear sky without
// a temperature.
class QuietHub final : public HubChannel {
 public:
  void open(const std::string&, const std::string&, Handlers) override {}
  void close() override {}
  bool active() const override { return false; }
  bool connected() const override { return false; }
};

class ClearWeather final : public WeatherFeed {
 public:
  WeatherPlan plan() const override { return WeatherPlan(); }
  std::optional<TempReading> temp() const override { return std::nullopt; }
  void start() override {}
  void stop() override {}
  void changed() override {}
};

}  // namespace

Link& Link::shared() {
  static secrets::SecretServiceStore keyring(log::Logger(module(), "link"));
  static TokenVault vault(keyring, module(), log::Logger(module(), "link"));
  static net::HttpClient http(log::Logger(module(), "link"));
  static SharedSignEngine engine;
  static QuietHub hub;
  static ClearWeather weather;
  static Link link(Parts{loop::current(), defaults(), vault, http, engine, hub, weather,
                         loop::NotificationCentre::shared(), LinkConfig::standard(),
                         [] { return Words::lang(); }});
  return link;
}

}  // namespace marquo

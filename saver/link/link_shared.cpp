// The process's link and the parts it runs on in the plug-in.
#include "platform/secrets/secret_service_store.h"
#include "saver/forecast/forecast.h"
#include "saver/hub/hub.h"
#include "saver/link/link.h"
#include "saver/link/shared_sign_engine.h"
#include "saver/words/words.h"

namespace marquo {
// Builds the link on the first call, on the loop current at that moment, and returns the same one
// afterwards. The statics are declared in order of dependence; as they are destroyed in reverse,
// the link goes before the parts it refers to.
Link& Link::shared() {
  static secrets::SecretServiceStore keyring(log::Logger(module(), "link"));
  static TokenVault vault(keyring, module(), log::Logger(module(), "link"));
  static net::HttpClient http(log::Logger(module(), "link"));
  static SharedSignEngine engine;
  static Hub hub(loop::current());
  static Link link(Parts{loop::current(), defaults(), vault, http, engine, hub, Forecast::shared(),
                         loop::NotificationCentre::shared(), LinkConfig::standard(),
                         [] { return Words::lang(); }});
  return link;
}

}  // namespace marquo

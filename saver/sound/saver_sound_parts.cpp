/*
 * Connects the sound to the process's shared services. The look and the scene are functions, so
 * each tick sees current values and building the parts does not itself ask for the shared engine
 * or link. The loop is taken at once, so a current loop must be installed beforehand.
 */
#include <cstdlib>
#include <string_view>

#include "engine/core/sign_engine.h"
#include "platform/audio/mixer_player.h"
#include "platform/loop/loop.h"
#include "saver/link/link.h"
#include "saver/sound/saver_sound.h"

namespace marquo {

bool SaverSound::hostRunsEngine() {
  const char* mode = std::getenv("MARQUO_HOST_MODE");
  // The match is exact, and an unset variable counts as no.
  return mode && std::string_view(mode) == "engine";
}

SaverSound::Parts SaverSound::standardParts() {
  return Parts{
      .loop = loop::current(),
      .centre = loop::NotificationCentre::shared(),
      .look = [] { return Link::shared().look(); },
      .scene =
          [] {
            const SignEngine& engine = SignEngine::shared();
            // One clock reading supplies both `t` and `now`, so the two times belong to the same
            // moment.
            const SignEngine::Clock clock = engine.clock();
            return Scene{.running = engine.running(),
                         .effect = engine.showingEffect(),
                         .t = clock.t,
                         .now = clock.now,
                         .zone = engine.options().timeZone,
                         .weather = engine.options().weather,
                         .resources = engine.resources()};
          },
      .engineRuns = &SaverSound::hostRunsEngine,
      .sounds = Link::bundle(),
      .players = audio::sharedOutputPlayers(),
      .seed = &SaverSound::randomSeed,
      .step = nullptr,
  };
}

}  // namespace marquo

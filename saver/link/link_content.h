#pragma once
// What the engine shows and how, built from what the link holds: without an account the
// saver's own look as one sign; with one, the synced library, with the device's play selection,
// schedule and settings choosing what plays. A pure function of its inputs: the same inputs
// give equal values, so publishing twice changes nothing in the engine.
#include <optional>
#include <string>
#include <utility>

#include "engine/content/saver_look.h"
#include "engine/content/sign_content.h"
#include "engine/content/sign_options.h"
#include "engine/content/weather.h"
#include "saver/link/link_saved.h"

namespace marquo::LinkContent {

struct Inputs {
  const SaverLook& look;             // the saver's own look
  const LinkSaved& saved;            // pairing, documents, play selection and settings
  WeatherPlan weather;               // the weather client's plan
  std::optional<TempReading> temp;   // the weather client's temperature, if any
  const SignOptions& engineOptions;  // the options the engine holds now
  std::string lang;                  // the interface language, two letters
};

// Seconds each block shows when the play selection is "random".
inline constexpr double RANDOM_SECONDS = 10;

// The content and options for the engine. Documents, the selection and the settings that do
// not decode count as absent; whatever cannot be played ends in the saver's own sign, which
// gets the desktop values (210 rows, smaller clock and effects, moving places, half speed).
std::pair<SignContent, SignOptions> build(const Inputs& in);

}  // namespace marquo::LinkContent

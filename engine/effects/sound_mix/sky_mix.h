#pragma once
// The ambient sound-mix scheduler. Once a second the saver's sound player hands it the engine
// clock, the wall clock and zone, the weather plan, the effect on show and the user's sound
// switches; it answers with every voice that should sound now: music tracks chosen by mood
// and cross-faded, looping weather and nature beds for the sky, and thunder claps placed after
// the lightning flashes the weather layer draws. It plays nothing itself.
//
// One instance per process, used on the main thread only. `step` depends only on its input,
// the mixer's own state (music decks, shuffle bags, the deck id counter, the claps already
// logged), its seed, the injected file-length lookup and the zones table of the resources it is
// given, so equal seeds, resources and inputs give equal voices. It reads no clock.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/block_choices.h"
#include "engine/content/weather.h"
#include "engine/effects/sky/solar.h"
#include "engine/effects/sound_mix/sky_mix_tables.h"
#include "engine/text/resources.h"

namespace marquo {

// What the scheduler is given each tick.
struct SkyMixInput {
  double t = 0;                                      // engine-clock seconds now
  double now = 0;                                    // wall-clock moment now, ms since 1970
  std::string zone;                                  // the sign's time-zone identifier
  std::optional<WeatherPlan> weather;                // none when the weather is not known
  std::optional<EffectKey> effect = EffectKey::Sky;  // the effect shown; none counts as the sky
  bool music = false;                                // ambient music wanted
  bool ambience = false;                             // weather and nature sounds wanted
  double volume = 0.5;                               // user volume 0...1; every gain is scaled by its square

  SkyMixInput(double engineSeconds, double nowMs, std::string zoneId, std::optional<WeatherPlan> plan)
      : t(engineSeconds), now(nowMs), zone(std::move(zoneId)), weather(std::move(plan)) {}
};

// One voice to sound. An id keeps meaning the same sound while it is returned: 1 to 5 the
// ambience beds, 100 and up music decks, 1000000 + flash slot for thunder.
struct SkyVoice {
  int id = 0;
  std::string file;   // sound resource name, type "m4a"
  double start = 0;   // engine second at which position `offset` is heard (may lie ahead)
  double offset = 0;  // position in the file at `start`, seconds
  bool loop = false;  // play the file endlessly
  double gain = 0;    // target linear volume, 0 and up

  bool operator==(const SkyVoice&) const = default;
};

class SkyMix {
 public:
  enum class Season { winter, spring, summer, autumn };

  // A music track sounding or fading out.
  struct Deck {
    int id = 0;
    std::string file;
    std::string mood;
    double start = 0;           // engine second the track began
    double fade = 0;            // its fade-in, seconds
    std::optional<double> out;  // engine second its fade-out began; none while it plays on

    bool operator==(const Deck&) const = default;
  };

  // Length in seconds of a sound by name; 0 or less means the file is missing. Called for
  // every pool track on each pool choice and for beds and thunder every step, so it must be
  // cheap (the caller caches the lengths).
  using Duration = std::function<double(std::string_view)>;

  static constexpr double XF = 8;           // music cross-fade and fade-out, seconds
  static constexpr double FADE_IN = 3;      // fade-in of a first music track
  static constexpr double DUCK = 0.5;       // bed gain factor while music plays
  static constexpr double LOOKAHEAD = 1.5;  // seconds ahead that thunder is handed out
  static constexpr double DELAY_MIN = 1;    // flash-to-thunder delay range, seconds
  static constexpr double DELAY_MAX = 4;

  // `resources` places the zones on the earth for the sun's times and the seasons (the engine's
  // whose sky is heard); none counts every zone as one without coordinates.
  SkyMix(std::uint32_t seed, Duration duration, std::shared_ptr<const Resources> resources);

  // Receives one line per music start, music stop and new thunder clap; none means no lines.
  std::function<void(std::string_view)> log;

  // Advances the music state and returns the voices that should sound now: music first (deck
  // order), then beds (id order), then thunder (flash order).
  std::vector<SkyVoice> step(const SkyMixInput& input);

  // The season of a moment in a zone; half a year on in zones south of the equator (by the
  // zone's latitude in `table`).
  static Season season(double nowMs, std::string_view zone, const Sky::ZoneTable& table);

  // Every sound name the scheduler can ask for.
  static std::vector<std::string_view> files() { return SkyMixTables::files(); }

  const std::vector<Deck>& decks() const { return mDecks; }
  const std::set<int>& announced() const { return mAnnounced; }

 private:
  struct Choice {
    std::string key;
    std::vector<std::string_view> tracks;
  };
  void music(const SkyMixInput& input, const std::array<double, 8>& w, double night, double volume,
             std::vector<SkyVoice>& voices);
  void ambience(const SkyMixInput& input, const std::array<double, 8>& w, double night, double volume,
                std::vector<SkyVoice>& voices) const;
  void thunder(const SkyMixInput& input, double volume, std::vector<SkyVoice>& voices);
  void startDeck(const std::string& mood, double t, double fade, double night);
  Choice pool(std::string_view mood, double night) const;
  std::string pick(const std::string& key, const std::vector<std::string_view>& tracks);
  void say(const std::string& line) const;
  const Sky::ZoneTable& zones() const;

  Duration mDuration;
  std::shared_ptr<const Resources> mResources;
  std::vector<Deck> mDecks;
  std::map<std::string, std::vector<std::string>> mBags;
  int mShuffles = 0;
  std::optional<std::string> mLast;
  int mNextId = 100;
  std::set<int> mAnnounced;
  double mSeed;
};

}  // namespace marquo

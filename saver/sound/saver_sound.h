#pragma once
// The screen saver's ambient sound: music, weather beds and thunder that follow the sky, the
// weather and the effect on show.
//
// What should sound is the sound-mix scheduler's decision (`SkyMix`); this turns its voices
// into players once a second and after every "MarquoSaverChanged": a new voice starts at its
// place in its file (or on the device clock a little ahead), a voice that goes on only has its
// volume faded to its gain over a second, and a voice no longer asked for is stopped. Sound is
// wanted while music or weather sounds are switched on in the look, the engine runs and a sign
// shows an effect; otherwise every player stops and the scheduler is dropped, so the next
// sound begins with a new seed.
//
// The saver views start it on every start of a view and stop it once no view that still draws
// is animating. It never starts for a preview, nor unless the screen saver's engine runs (on
// Linux: marquo-host in a mode where it stands for that engine, which it marks with
// MARQUO_HOST_MODE=engine). One per process. Main thread only: the timer and the
// notification arrive there; the players sound on the audio output's thread.
//
// Lines go to the system log as "Marquo sound: " followed by the message: "play", "stop",
// "out <id>", "missing <name>", "in <id> <file> at <start> (now <t>) gain <gain>", and the
// scheduler's own lines.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/saver_look.h"
#include "engine/content/weather.h"
#include "engine/effects/sound_mix/sky_mix.h"
#include "engine/text/resources.h"
#include "platform/audio/player.h"
#include "platform/loop/loop.h"
#include "platform/loop/notification_centre.h"
#include "platform/resources/bundle.h"
#include "saver/view/view_record.h"

namespace marquo {

class SaverSound {
 public:
  // What the engine shows now, read once per tick.
  struct Scene {
    bool running = false;                // the engine runs
    std::optional<EffectKey> effect;     // the effect of the sign on show; none when nothing shows
    double t = 0;                        // engine seconds
    double now = 0;                      // wall time, ms since 1970
    std::string zone;                    // the options' time zone
    std::optional<WeatherPlan> weather;  // the options' weather
    // The engine's resources, whose zones table places the sky that is heard; read when a
    // scheduler is made. None counts every zone as one without coordinates.
    std::shared_ptr<const Resources> resources;
  };

  // What the sound runs on. References must outlive the sound.
  struct Parts {
    loop::Loop& loop;                     // the one-second timer
    loop::NotificationCentre& centre;     // where "MarquoSaverChanged" is posted
    std::function<SaverLook()> look;      // the link's look
    std::function<Scene()> scene;         // the engine now
    std::function<bool()> engineRuns;     // whether the screen saver's engine runs
    Bundle sounds;                        // the bundle whose "m4a" resources are the sounds
    audio::PlayerMaker players;           // one player per voice
    std::function<std::uint32_t()> seed;  // a scheduler's seed, 0 to 999
    // Asks the scheduler for this tick's voices; `SkyMix::step` unless a test scripts them.
    std::function<std::vector<SkyVoice>(SkyMix&, const SkyMixInput&)> step;
  };

  // The plug-in's parts: the process's loop, notification centre, link, engine and audio
  // output, the plug-in bundle's sounds, and the host's mode as the engine check.
  static Parts standardParts();
  // A seed drawn uniformly from 0 to 999.
  static std::uint32_t randomSeed();
  // True when this process is the host standing for the system's screen-saver engine
  // (MARQUO_HOST_MODE is "engine"): its engine, hack and script modes, not its preview or
  // window modes.
  static bool hostRunsEngine();

  explicit SaverSound(Parts parts);
  ~SaverSound();
  SaverSound(const SaverSound&) = delete;
  SaverSound& operator=(const SaverSound&) = delete;

  // Starts the one-second tick and the observation of "MarquoSaverChanged", and ticks once at
  // once; nothing for a preview, when the engine does not run, or when already started.
  void start(Preview preview);
  // Stops the tick and the observation and releases every player; nothing when not started.
  void stop();
  bool started() const { return mTimer.active(); }

  // The length of a sound in seconds, read from its file once and then remembered; 0 for a
  // sound that is missing or cannot be played, which is remembered too. The scheduler's length
  // lookup.
  double length(std::string_view name);

  // The voices sounding now, by id.
  std::size_t sounding() const { return mPlayers.size(); }

 private:
  void tick();
  void release();
  void begin(const SkyVoice& voice, double t);
  static void say(std::string_view message);

  Parts mParts;
  loop::Timer mTimer;
  loop::Observation mHeard;
  std::optional<SkyMix> mMix;
  std::map<int, std::unique_ptr<audio::Player>> mPlayers;
  std::map<std::string, double, std::less<>> mLengths;
};

}  // namespace marquo

/*
 * Decides, tick by tick, which sounds should be heard and how loud, and returns them as a list of
 * voices. A step turns the weather and the clock into weights and a night share, then hands them
 * to music, ambience and thunder, which append their voices in that order. Music carries state
 * between steps: decks that fade in and out, and shuffle bags that choose the next track. Beds are
 * worked out afresh each time, and thunder remembers just which claps it has logged.
 */
#include "engine/effects/sound_mix/sky_mix.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/effects/effects.h"
#include "engine/effects/sky/solar.h"
#include "engine/effects/weather/flash.h"
#include "platform/cal/calendar.h"

namespace marquo {
namespace {

constexpr std::size_t CLEAR = 0, PARTLY = 1, CLOUDY = 2, RAIN = 3, SNOW = 4;

std::array<double, 8> shares(const std::optional<WeatherPlan>& weather, double t) {
  if (weather) return weather->weights(t);
  std::array<double, 8> clear{};
  clear[CLEAR] = 1;
  return clear;
}

__attribute__((format(printf, 1, 2))) std::string format(const char* pattern, ...) {
  char line[256];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(line, sizeof line, pattern, args);
  va_end(args);
  return line;
}

std::string_view dayOrNight(double night) {
  return night >= 0.5 ? "night" : "day";
}

}  // namespace

SkyMix::SkyMix(std::uint32_t seed, Duration duration, std::shared_ptr<const Resources> resources)
    : mDuration(std::move(duration)), mResources(std::move(resources)), mSeed(static_cast<double>(seed)) {}

const Sky::ZoneTable& SkyMix::zones() const {
  static const Sky::ZoneTable none;
  return mResources ? mResources->zones() : none;
}

void SkyMix::say(const std::string& line) const {
  if (log) log(line);
}

std::vector<SkyVoice> SkyMix::step(const SkyMixInput& input) {
  const std::array<double, 8> w = shares(input.weather, input.t);
  const double night = Sky::nightShare(input.now, input.zone, zones());
  const double volume = input.volume * input.volume;
  std::vector<SkyVoice> voices;
  // Runs even with music off, because that is where the decks are cleared.
  music(input, w, night, volume, voices);
  if (input.ambience && input.effect.value_or(EffectKey::Sky) == EffectKey::Sky) {
    ambience(input, w, night, volume, voices);
    thunder(input, volume, voices);
  }
  return voices;
}

void SkyMix::music(const SkyMixInput& input, const std::array<double, 8>& w, double night, double volume,
                   std::vector<SkyVoice>& voices) {
  const double t = input.t;
  if (!input.music) {
    if (!mDecks.empty()) {
      mDecks.clear();
      say("music off");
    }
    return;
  }
  const EffectKey effect = input.effect.value_or(EffectKey::Sky);
  std::string mood(dayOrNight(night));
  if (effect == EffectKey::Sky) {
    // For the sky, rain at half weight or more wins over snow, and both win over twilight; day or
    // night remains when none applies.
    if (w[RAIN] >= 0.5) {
      mood = "rain";
    } else if (w[SNOW] >= 0.5) {
      mood = "snow";
    } else if (std::optional<std::string_view> twilight = Sky::twilight(input.now, input.zone, zones())) {
      mood = std::string(*twilight);
    }
  } else if (std::optional<std::string_view> brought = SkyMixTables::effectMood(effect)) {
    mood = std::string(*brought);
  }

  if (mDecks.empty()) {
    startDeck(mood, t, FADE_IN, night);
  } else if (Deck& last = mDecks.back(); !last.out) {
    // A track of the same mood hands over eight seconds before its end; a new mood at once.
    bool due = last.mood == mood ? t >= mDuration(last.file) + last.start - XF : true;
    if (due) {
      // Set before startDeck, whose push_back may move the decks in memory and leave `last`
      // dangling.
      last.out = t;
      startDeck(mood, t, XF, night);  // with no track to take over, the old one just fades
    }
  }
  std::erase_if(mDecks, [&](const Deck& d) { return d.out && *d.out + XF <= t; });

  for (const Deck& d : mDecks) {
    // The fades follow a quarter sine and cosine, whose squares add up to 1, so a cross-fade keeps
    // an even power: halfway, 4 seconds in, both gains are about 0.707.
    double h = (t - d.start) / d.fade;
    double fadeIn = h < 0 ? 0 : std::sin(std::min(h, 1.0) * M_PI / 2);
    double fadeOut = 1;
    if (d.out) {
      double g = (t - *d.out) / XF;
      fadeOut = g < 0 ? 1 : std::cos(std::min(g, 1.0) * M_PI / 2);
    }
    voices.push_back(SkyVoice{.id = d.id,
                              .file = d.file,
                              .start = d.start,
                              .offset = 0,
                              .loop = false,
                              .gain = SkyMixTables::level("music") * volume * fadeIn * fadeOut});
  }
}

void SkyMix::startDeck(const std::string& mood, double t, double fade, double night) {
  Choice choice = pool(mood, night);
  // Also keeps pick from reading the front of an empty bag.
  if (choice.tracks.empty()) return;
  std::string file = pick(choice.key, choice.tracks);
  mLast = file;
  mDecks.push_back(Deck{mNextId, file, mood, t, fade, std::nullopt});
  mNextId += 1;
  say(format("music %s (%s) at %.2f", file.c_str(), mood.c_str(), t));
}

SkyMix::Choice SkyMix::pool(std::string_view mood, double night) const {
  const std::string_view dn = dayOrNight(night);
  std::vector<std::string_view> tracks(SkyMixTables::pool(mood).begin(), SkyMixTables::pool(mood).end());
  if (mood == "calm")
    tracks.insert(tracks.end(), SkyMixTables::pool(dn).begin(), SkyMixTables::pool(dn).end());
  auto present = [&](std::string_view name) { return mDuration(name) > 0; };
  std::erase_if(tracks, [&](std::string_view name) { return !present(name); });
  if (tracks.empty()) {
    // A mood whose files are all missing falls back to the day or night pool.
    std::vector<std::string_view> fallback;
    for (std::string_view name : SkyMixTables::pool(dn))
      if (present(name)) fallback.push_back(name);
    return Choice{std::string(dn), std::move(fallback)};
  }
  // The calm mix differs by day and night, so each gets its own key and with it its own bag.
  std::string key = mood == "calm" ? "calm-" + std::string(dn) : std::string(mood);
  return Choice{std::move(key), std::move(tracks)};
}

std::string SkyMix::pick(const std::string& key, const std::vector<std::string_view>& tracks) {
  // A shuffle bag: every track plays once per cycle, each cycle is shuffled anew, and the
  // track just played never opens the next cycle while there is another to choose.
  std::vector<std::string> bag = mBags[key];
  // Drops tracks whose files have gone missing since the bag was filled; a file that turns up
  // later waits for the next refill.
  std::erase_if(bag, [&](const std::string& name) {
    return std::find(tracks.begin(), tracks.end(), name) == tracks.end();
  });
  // Moods can share tracks, as calm does with day, so the one track left here may have just played
  // from another bag; refilling early avoids a repeat.
  bool onlyLast = bag.size() == 1 && mLast && bag.front() == *mLast && tracks.size() >= 2;
  if (bag.empty() || onlyLast) {
    mShuffles += 1;
    bag.assign(tracks.begin(), tracks.end());
    // Fisher-Yates from the back: with n = 6 and a hash of 0.5, j is 3 and trades places with slot
    // 5. The hash takes the seed, the shuffle count and the slot, so a run can be repeated.
    for (std::size_t n = bag.size(); n >= 2; --n) {
      auto j = static_cast<std::size_t>(static_cast<double>(n) *
                                        hash3(mSeed, mShuffles, static_cast<double>(n - 1)));
      if (j != n - 1) std::swap(bag[n - 1], bag[j]);
    }
  }
  if (bag.size() >= 2 && mLast && bag.front() == *mLast) std::swap(bag[0], bag[1]);
  std::string chosen = bag.front();
  bag.erase(bag.begin());
  mBags[key] = std::move(bag);
  return chosen;
}

void SkyMix::ambience(const SkyMixInput& input, const std::array<double, 8>& w, double night, double volume,
                      std::vector<SkyVoice>& voices) const {
  const Season s = season(input.now, input.zone, zones());
  const double duck = input.music ? DUCK : 1;
  const double c = w[CLEAR] + 0.8 * w[PARTLY];
  const double r = w[RAIN];
  double crickets = 0;
  switch (s) {
    case Season::summer:
      crickets = 1.0;
      break;
    case Season::autumn:
      crickets = 0.7;
      break;
    case Season::spring:
      crickets = 0.4;
      break;
    case Season::winter:
      crickets = 0;
      break;
  }
  const bool winter = s == Season::winter;
  // The order must match BEDS. As rain grows, the light bed gives way to the steady one: r = 0.5
  // gives 0.4375 and 0.25, r = 1 gives 0.5 and 1.
  const std::array<double, 5> levels{
      r * (1 - 0.5 * r * r),
      r * r,
      0.35 * w[CLOUDY] + w[SNOW] + (winter ? 0.5 * c * night : 0),
      c * (1 - night) * (winter ? 0.45 : 1.0),
      c * night * crickets,
  };
  for (std::size_t b = 0; b < SkyMixTables::BEDS.size(); ++b) {
    const std::string_view name = SkyMixTables::BEDS[b];
    const double gain = levels[b] * SkyMixTables::level(name) * duck * volume;
    if (gain <= 0.0005) continue;  // left out, so its player stops
    const int id = static_cast<int>(b) + 1;
    const double length = mDuration(name);
    // The offset follows the clock, so a bed that returns resumes where it would have been: id 2
    // at t = 100 in a 60-second file gives 174 mod 60 = 54. Lengths under 1 use 1, which avoids
    // fmod by zero.
    const double x = 37.0 * id + input.t;
    const double offset = std::fmod(x, length >= 1 ? length : 1);
    voices.push_back(SkyVoice{
        .id = id, .file = std::string(name), .start = input.t, .offset = offset, .loop = true, .gain = gain});
  }
}

void SkyMix::thunder(const SkyMixInput& input, double volume, std::vector<SkyVoice>& voices) {
  if (!input.weather || !input.weather->bolt) return;
  const WeatherPlan& plan = *input.weather;
  const double t = input.t;
  // Starts 30 seconds back to catch claps still ringing, so that span must cover the delay and the
  // longest clap.
  const double first = std::floor((t - 30) / Weather::FLASH_SLOT) - 1;
  const double lastSlot = std::floor((t + LOOKAHEAD) / Weather::FLASH_SLOT) + 1;
  for (double k = first; k <= lastSlot; k += 1) {
    const double flash = Weather::flash(k);
    // Rain is read at the flash, not now, so a clap's loudness does not drift with the weather
    // while it sounds.
    const double rain = plan.weights(flash)[RAIN];
    if (rain <= 0.001) continue;  // lightning only where it rains
    // Delay, distance and file come from hashes of the slot number, so each step finds the same
    // clap again. A hash of 0.5 gives 0.5 * 3 + 1 = 2.5 seconds, which is far.
    const double delay = hash3(k, 13, 2) * (DELAY_MAX - DELAY_MIN) + DELAY_MIN;
    const bool near = delay < 2.2;
    const auto& claps = near ? SkyMixTables::THUNDER_NEAR : SkyMixTables::THUNDER_FAR;
    const std::string_view file = claps[static_cast<std::size_t>(static_cast<int>(2 * hash3(k, 17, 5)) % 2)];
    const double sound = flash + delay;
    if (sound > t + LOOKAHEAD || mDuration(file) + sound <= t) continue;
    const int id = static_cast<int>(k) + 1000000;
    if (mAnnounced.insert(id).second)
      say(format("thunder %s flash %.2f \u2192 sound %.2f (+%.2f s)", std::string(file).c_str(), flash, sound,
                 delay));
    const double level = SkyMixTables::level(near ? "near" : "far");
    // Later thunder is quieter: the factor falls from 1.0 at 1 second to 0.7 at 4, where full rain
    // gives 0.7 * 0.75 = 0.525 before volume.
    voices.push_back(SkyVoice{.id = id,
                              .file = std::string(file),
                              .start = sound,
                              .offset = 0,
                              .loop = false,
                              .gain = std::max(0.0, rain * (1.1 - 0.1 * delay) * level * volume)});
  }
}

SkyMix::Season SkyMix::season(double nowMs, std::string_view zone, const Sky::ZoneTable& table) {
  int month = cal::Calendar(zone).parts(nowMs).month;
  // Entry 0 is the latitude, negative in the south; January becomes (1 + 5) % 12 + 1 = 7. A zone
  // not in the table keeps northern seasons.
  if (auto entry = table.find(zone); entry != table.end() && !entry->second.empty() && entry->second[0] < 0)
    month = (month + 5) % 12 + 1;  // south of the equator the seasons run half a year on
  if (month == 12 || month <= 2) return Season::winter;
  if (month <= 5) return Season::spring;
  if (month <= 8) return Season::summer;
  return Season::autumn;
}

}  // namespace marquo

#pragma once
// The saver's words: every text of the options window in its five languages ("ko", "en", "ja",
// "de", "es"), the rule that picks the language, and the fixed lists the window offers (the
// effects, the text colours, the motion names). The tables are made on first use and never
// change; every accessor that depends on the language asks `lang()` anew, so the texts follow
// the user's language setting at the moment of the call. Main thread only.
#include <array>
#include <string>
#include <vector>

#include "engine/content/block_choices.h"

namespace marquo::Words {

// The texts of the window for one language.
struct Words {
  std::string unlink;                // caption of the button that unlinks this computer
  std::string net;                   // hint while the web control service cannot be reached
  std::string enter;                 // hint while not linked, before the web address
  std::string linked;                // status line while linked
  std::string close;                 // caption of the close button
  std::string under;                 // label of the row under the clock
  std::string date;                  // the date choice of that row
  std::string dday;                  // the countdown choice of that row
  std::string effect;                // label of the effect row
  std::string color;                 // label of the text colour row
  std::string update;                // notice of a newer version, before its version text
  std::string download;              // caption of the button that opens the newer version's page
  std::vector<std::string> effects;  // effect names, in the order of `effectIds()`
};

// The texts of the show and message rows.
struct TextWords {
  std::string show;         // label of the row that chooses clock or text
  std::string clock;        // the clock choice
  std::string text;         // the text choice, and label of the message row
  std::string placeholder;  // placeholder of the message field
  std::string flow;         // name of the third text motion, offered in text mode only
};

// The texts of the location row.
struct PlaceWords {
  std::string row;        // label of the location row
  std::string services;   // source after a city from the system's position fix
  std::string yours;      // source after a city the user picked
  std::string ip;         // source after a city from the internet address
  std::string refresh;    // caption of the button that asks for a new position fix
  std::string automatic;  // caption of the button that goes back to automatic
  std::string search;     // placeholder of the city search field
  std::string none;       // disabled menu entry when a search finds no city
  std::string noFix;      // hint when the last request brought no position
  std::string denied;     // hint when the user refused location access
};

// The two-letter interface language: the first two characters of the user's first preferred
// language when they are "ko", "en", "ja", "de" or "es" (compared exactly), else "en" (also
// when the system names no preferred language). Reads the user's settings at every call.
std::string lang();

// The texts of `lang()`.
const Words& now();
const TextWords& say();
const PlaceWords& place();

// Single labels of `lang()`, with their English fallback.
std::string music();         // "Music"
std::string weatherSound();  // "Weather sounds"
std::string volume();        // "Volume"
std::string realWeather();   // "Real weather"
std::string motion();        // "Text motion"
// The names of the still and the swing motion.
std::array<std::string, 2> motions();

// A six-character pairing code as two groups of three ("ABC DEF"); any other text unchanged.
std::string code(const std::string& pairing);
// The web control page as shown to the user: its host and "/apps/marquo/web", no scheme.
std::string web();

// The 13 effect identifiers of the effect menu: "none", then the effect catalogue in its order.
const std::vector<EffectKey>& effectIds();
// The 18 text colours, "#" and six upper-case hexadecimal digits each.
const std::vector<std::string>& swatches();

}  // namespace marquo::Words

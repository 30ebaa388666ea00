#pragma once
// The installer's matching desktop picture: the sky scene of the screen saver, seen as an LED
// board, at eight times of one day, written for every screen size as one dynamic picture whose
// shown image follows the sun.
//
// The installer's wallpaper step calls `files` on one background thread with the sizes of all
// screens, the screen-saver bundle it carries and the user's latitude, and shows the progress;
// `files` renders each size's `frames` through the process's engine (`SignEngine::shared()`),
// and hands them to `write` (dynamic_picture.h). Later, on the main thread, `set` (placement.h)
// makes the files the desktop pictures.
//
// Threads: `files`, `frames` and `sceneSnapshot` draw on the GL context of the process's engine,
// which the layer makes current on the calling thread, and it stays current there while that
// thread lives. So call them from one thread at a time, and from another one only once the thread
// that drew before has ended (one long-lived wallpaper thread, or a new thread per wallpaper
// step); use the engine from nowhere else meanwhile. The constants may be read from any thread.
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/document.h"
#include "engine/content/sign_options.h"
#include "engine/core/sign_engine.h"
#include "installer/wallpaper/displays.h"
#include "platform/draw/bitmap.h"

namespace marquo::installer::Wallpaper {

// Clock times of frames 0 … 7 (dawn, morning, noon, afternoon, golden, dusk, blue, night), the
// image indices of the solar table.
inline constexpr std::array<std::string_view, 8> moments = {"06:20", "08:40", "12:30", "15:30",
                                                            "18:20", "18:45", "19:10", "22:30"};

struct Halo {
  double reach = 0;  // glow reach as a multiple of the body's radius
  double sun = 0;    // glow strength of the sun
  double moon = 0;   // and of the moon
};
inline constexpr Halo halo = {1.6, 0.5, 0.3};
// How far the dot colours are pulled towards their cell's average.
inline constexpr double calm = 0.55;
// LED dot radius as a fraction of the pitch.
inline constexpr double radius = 0.41;
struct Rim {
  double from = 0;
  double to = 0;
};
// Where a dot's edge fades, in dot radii.
inline constexpr Rim rim = {0.7, 1.15};
// The images of the light and the dark appearance.
inline constexpr int light = 2;
inline constexpr int dark = 7;

// The fixed scene every frame shows.
inline constexpr std::string_view ZONE = "Asia/Seoul";
inline constexpr std::string_view DAY = "2027-03-19";
// Engine seconds after the sign's start at which each frame is taken.
inline constexpr double FRAME_T = 30;

// The home folder's "Library/Application Support/Marquo", where the pictures are written; empty
// without a home.
std::filesystem::path folder();
// The sign that is rendered: no text and no clock, only the sky effect. Decoded once from text
// built into the program.
const Block& block();
// "Marquo-Sky-<W>x<H>.heic" in `folder()`.
std::filesystem::path fileFor(std::string_view size);

// A size text "<W>x<H>" of whole pixels; for a screen, its size in device pixels (the installer
// collects the sizes to render with it, the placement finds each screen's picture by it).
std::string pixels(int width, int height);
std::string pixels(const Screen& screen);
struct Size {
  int width = 0;
  int height = 0;
};
// The size of a text made by `pixels`: two decimal integers from 1 to 16384 joined by "x";
// nothing for any other text.
std::optional<Size> parseSize(std::string_view size);

// The options of the frame at clock time `moment` ("HH:MM"): the saver's defaults with English,
// the 12-hour clock, the zone, no battery mark or text drift, the desktop values, a clear sky
// that has been clear for long, and the wall clock at `DAY` `moment` in the zone at engine time
// 0 (the present time when the text is no time of that day).
SignOptions sceneOptions(std::string_view moment);
// The LED pitch of the dot filter for a picture H pixels high: 2 × round(H / 420) (half away
// from zero), at least 8.
int pitch(int height);

// Sets the engine to the scene of `moment` (its options, the sign as its only content, playback
// afresh, no kept offscreen renderer) and takes the W × H snapshot at `FRAME_T`, scale 1, read
// back; the engine's `bodies()` are then the sun and moon of that snapshot.
SignEngine::Snapshot sceneSnapshot(SignEngine& engine, std::string_view moment, int width, int height);

// The eight frames of one W × H size in moment order, each the engine's snapshot of the scene
// through `dots` and `glow` (with the sun and moon of that same snapshot). `step` is called once
// per moment, whether or not it gave a picture; a moment without one is left out, so the list
// is shorter than 8 without a GPU. Leaves the engine with the last moment's options and content
// and without an offscreen renderer.
std::vector<draw::Bitmap> frames(int width, int height, const std::function<void()>& step);

// Renders and writes the picture of every size, in the order given; the file of each size keyed
// by its text, or nothing as soon as one size fails (earlier files stay). `saver` is the
// screen-saver bundle whose resources the engine takes (they must be set before the process's
// engine is first made); `latitude` goes to the solar table (none: unknown). `progress` gets the
// share of moments done, above 0 up to exactly 1, on the calling thread. An empty list gives
// an empty map and no progress.
std::optional<std::map<std::string, std::filesystem::path>> files(
    const std::vector<std::string>& sizes, const std::filesystem::path& saver, std::optional<double> latitude,
    const std::function<void(double)>& progress);

}  // namespace marquo::installer::Wallpaper

#pragma once
// The one engine object: it holds the content the sign shows and the options in force, keeps
// the engine clock, draws every attached view frame by frame with one renderer per view and
// size, and renders single still frames offscreen.
//
// The saver views attach their views and start and stop it; the link and the weather client
// publish content and options into it and read its clock and what it shows; the sound player
// reads its clock, options and effect; the installer renders stills of the sky through an
// engine of its own. Everything runs on the thread that calls the engine (the main thread in the
// saver, the wallpaper queue in the installer); the engine takes no locks.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/player.h"
#include "engine/content/sign_content.h"
#include "engine/content/sign_options.h"
#include "engine/core/frame_records.h"
#include "engine/core/renderer.h"
#include "engine/core/shared.h"
#include "engine/effects/sky/sky_day.h"
#include "engine/text/resources.h"
#include "platform/cal/calendar.h"
#include "platform/draw/bitmap.h"
#include "platform/power/battery.h"
#include "platform/resources/bundle.h"
#include "platform/view/view.h"

namespace marquo {

class SignEngine : public view::Delegate {
 public:
  using Place = SignPlace;

  // One place change every ten minutes of engine time, 1.5 seconds either side of it, and the
  // clock's scale at the two off-centre places.
  static constexpr double PLACE_EVERY = 600;
  static constexpr double PLACE_FADE = 1.5;
  static constexpr double CORNER = 0.7;
  // The least time between two battery readings, engine seconds.
  static constexpr double BATTERY_EVERY = 60;

  // Monotonic seconds (the media clock) and the wall time now in milliseconds since 1970.
  using MediaClock = std::function<double()>;
  using WallClock = std::function<double()>;

  struct Clock {
    double t = 0;    // engine seconds since start while running, else 0
    double now = 0;  // wall time, milliseconds since 1970
  };

  // Whether a snapshot reads its picture back, or only draws it (to time it or to warm caches).
  enum class Readback { None, Image };

  struct Snapshot {
    std::optional<draw::Bitmap> image;  // RGBA8 premultiplied, rows from the top; absent unless read
    double gpuMs = 0;
    double cpuMs = 0;
  };

  struct PassTime {
    std::string label;
    double ms = 0;
  };

  // The process's engine, made on first use; lives as long as the process.
  static SignEngine& shared();

  // Starts stopped, on the English samples of today, on `resources` (those of the default bundle
  // when not given), and builds the GPU resources from their bundle (absent without a usable GPU
  // or shader source). The clocks are the steady clock and the system clock unless given (tests).
  SignEngine();
  SignEngine(MediaClock mediaClock, WallClock wallClock);
  explicit SignEngine(std::shared_ptr<const Resources> resources, MediaClock mediaClock = {},
                      WallClock wallClock = {});
  ~SignEngine() override;
  SignEngine(const SignEngine&) = delete;
  SignEngine& operator=(const SignEngine&) = delete;

  // The bundle that engines made without resources of their own read their fonts, texts, tables
  // and shaders from (Resources::defaultBundle); a replacement applies to engines made later.
  static Bundle defaultBundle();
  static void setDefaultBundle(Bundle bundle);

  // The resources this engine and its renderers read; never null.
  const std::shared_ptr<const Resources>& resources() const { return mResources; }

  // Seconds one scroll pass of a block's text takes in a W × H view, in the engine's fonts.
  double passSeconds(const Block& block, double W, double H) const;

  // The internal battery now, or nothing.
  static std::optional<BatteryReading> readBattery();

  // The device of the GPU resources; nothing without them.
  std::shared_ptr<gpu::Device> device() const;
  const std::shared_ptr<Shared>& gpu() const { return mGpu; }

  // Hands the view the device, the drawable format and 60 frames a second, paused unless the
  // engine runs, and registers it without a renderer (replacing an earlier entry of the same
  // view). Does nothing without GPU resources. The view is held weakly.
  void attach(const std::shared_ptr<view::View>& view);
  // Forgets the view and its renderer, clears its delegate and pauses it.
  void detach(view::View& view);
  // Starts the clock from 0 and playback afresh, and un-pauses the live views; nothing while
  // running.
  void start();
  // Pauses the live views and drops their renderers; nothing while stopped.
  void stop();
  // Playback afresh without touching the clock or `running`.
  void restart();

  const SignContent& content() const { return mContent; }
  // Stores the content; playback starts afresh only when it differs from the stored one.
  void setContent(SignContent content);
  const SignOptions& options() const { return mOptions; }
  // Stores the options; playback starts afresh only on a new seed.
  void setOptions(SignOptions options);
  const std::optional<SignFigure>& figure() const { return mFigure; }
  void setFigure(std::optional<SignFigure> figure) {
    mFigure = std::move(figure);
    ++mFigureRevision;
  }

  Clock clock() const;
  bool running() const { return mRunning; }
  const std::optional<std::string>& showing() const { return mShowing; }
  const std::optional<EffectKey>& showingEffect() const { return mShowingEffect; }
  double lastCPU() const { return mLastCPU; }
  double lastGPU() const { return *mLastGPU; }

  // Drops the renderer and texture kept between snapshots.
  void dropOffscreen();
  // Renders one frame of W × H points at `scale` at engine time t, waiting for the GPU; the image
  // only with `Readback::Image`. Nothing and zero times without GPU resources, for a size or scale that
  // gives no whole pixels the device can hold, or for a time that is not finite.
  Snapshot snapshot(double W, double H, double scale, double t, Readback readback);
  bool passTimes = false;  // time every pass of a snapshot separately
  const std::vector<PassTime>& passMs() const { return mPassMs; }
  const std::vector<SkyBody>& bodies() const { return mBodies; }

  // The view callbacks.
  void drawableSizeWillChange(view::View& view, int width, int height) override;
  void draw(view::View& view) override;

  // The frame's resolved state at engine time t for a W × H view at `scale`; the same moment
  // and size give the remembered state without consulting the player again.
  FrameState state(double t, double W, double H, double scale);
  // The sign's placement at engine time t.
  Place place(double t) const;

  // How many views are registered, and the renderer of one (for tests and diagnostics).
  std::size_t viewCount() const { return mViews.size(); }
  std::shared_ptr<Renderer> rendererOf(const view::View& view) const;
  std::shared_ptr<Renderer> offscreenRenderer() const { return mOffscreen ? mOffscreen->r : nullptr; }
  const Player& player() const { return mPlayer; }

 private:
  struct Entry {
    std::weak_ptr<view::View> view;
    std::shared_ptr<Renderer> renderer;
  };
  struct Offscreen {
    std::shared_ptr<Renderer> r;
    std::shared_ptr<gpu::Texture> tex;
  };
  // Made by value-initialisation (`emplace()`), which zeroes `t`; written with no default member
  // initialiser so that the optional below can tell it is default-constructible while this class
  // is still being defined.
  struct Remembered {
    double t;
    FrameState st;
  };
  // The block the remembered state holds a copy of: the content's block with its arrival effect,
  // in the content of a revision. The same one shown again is not copied again.
  struct StateBlock {
    const Block* block = nullptr;
    const WireEnum<EffectKey>* effect = nullptr;
    std::uint64_t content = 0;

    bool operator==(const StateBlock&) const = default;
  };
  // What the cue key is written from: its text is written again only when one of them changes.
  struct CueInputs {
    bool block = false;
    std::string id;
    std::int64_t dots = 0;
    std::optional<double> deskRows;
    bool mirror = false;
  };

  double mediaNow() const { return mMediaClock(); }
  // The frame's state as `state` gives it, resolved into the remembered state and valid until
  // the next call.
  const FrameState& resolve(double t, double W, double H, double scale);
  // The steps of `resolve`: the remembered state when the moment and size are the same, the battery read at
  // most once a minute of engine time (and afresh after a restart), what shows noted, and the cue key, whose
  // change starts the sign's cue again.
  const FrameState* remembered(double t, double W, double H, double scale) const;
  void readBatteryAt(double t);
  void noteShowing(const std::optional<Block>& block);
  // Copies the shown block into the state unless it holds it already.
  void blockInto(FrameState& st, const Player::Pick& shown);
  // The remembered state, made on first use, to be written for engine time t.
  FrameState& stateToWrite(double t);
  // Copies the figure into the state only when another one was set since.
  void figureInto(FrameState& st);
  void cueAt(double t, const std::optional<Block>& block);
  const cal::Calendar& calendar();

  std::shared_ptr<const Resources> mResources;
  MediaClock mMediaClock;
  WallClock mWallClock;
  std::optional<SignFigure> mFigure;
  std::shared_ptr<Shared> mGpu;
  SignContent mContent;
  std::uint64_t mContentRevision = 0;  // counts the contents stored
  SignOptions mOptions;
  bool mRunning = false;
  std::optional<std::string> mShowing;
  std::optional<EffectKey> mShowingEffect;
  Player mPlayer{1};
  double mStartedAt = 0;
  std::map<const view::View*, Entry> mViews;
  std::optional<Remembered> mLastState;
  double mSince = 0;
  std::string mCueKey;
  std::string mCueKeyNext;                    // the key of the frame being resolved
  CueInputs mCueInputs;                       // the inputs of `mCueKey`
  StateBlock mStateBlock;                     // what the remembered state's block is a copy of
  std::uint64_t mFigureRevision = 0;          // counts the figures set
  std::optional<std::uint64_t> mStateFigure;  // the figure the remembered state holds
  std::pair<double, double> mPassSize;        // the view size of the frame being resolved
  Player::PassTime mPassTime;                 // a scroll pass's seconds in that size
  std::optional<BatteryReading> mBattery;
  double mBatteryAt = -1;
  double mLastCPU = 0;
  // Written by command-buffer completion handlers, which hold it weakly: a handler that runs
  // after the engine is gone writes nothing.
  std::shared_ptr<double> mLastGPU = std::make_shared<double>(0);
  std::optional<Offscreen> mOffscreen;
  std::vector<PassTime> mPassMs;
  std::vector<SkyBody> mBodies;
  std::optional<cal::Calendar> mCalendar;  // the options' zone, made again when it changes
};

}  // namespace marquo

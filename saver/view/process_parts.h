#pragma once
// The saver views' parts in the plug-in: the process's engine, link and sound. The engine's
// surfaces are driven from the main loop by a frame clock (each at 60 frames a second) while
// any is attached.
//
// When a trace file is given, every change of a shared service's state is appended to it as
// one line ("engine start", "link stop", "sound start", ...), in the order it happens: the
// host's end-to-end tests read it from outside the process.
//
// Main thread only.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/sign_engine.h"
#include "platform/loop/loop.h"
#include "saver/link/link.h"
#include "saver/sound/saver_sound.h"
#include "saver/view/frame_clock.h"
#include "saver/view/saver_parts.h"

namespace marquo {

class ProcessParts final : public SaverParts {
 public:
  // Every reference must outlive the parts.
  ProcessParts(SignEngine& engine, Link& link, SaverSound& sound, loop::Loop& loop,
               std::optional<std::filesystem::path> trace);

  void attach(const std::shared_ptr<view::View>& surface) override;
  void detach(view::View& surface) override;
  void startEngine() override;
  void stopEngine() override;
  void startLink() override;
  void stopLink() override;
  void startSound(Preview preview) override;
  void stopSound() override;

 private:
  void note(const std::string& line, bool before, bool after) const;

  SignEngine& mEngine;
  Link& mLink;
  SaverSound& mSound;
  FrameClock mFrames;
  std::optional<std::filesystem::path> mTrace;
};

}  // namespace marquo

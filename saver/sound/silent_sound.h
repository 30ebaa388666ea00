#pragma once
// The sound until the sound players are built: it keeps the started state as the real sound
// will (a preview never starts it, a second start does nothing) and plays nothing.
#include "saver/sound/saver_sound.h"

namespace marquo {

class SilentSound final : public SaverSound {
 public:
  void start(Preview preview) override {
    if (preview == Preview::No) mStarted = true;
  }
  void stop() override { mStarted = false; }
  bool started() const override { return mStarted; }

 private:
  bool mStarted = false;
};

}  // namespace marquo

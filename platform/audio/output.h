#pragma once
// Where the mixed sound goes: one output per process, with one mixer and its device clock.
//
// `Output::shared()` opens the process's output on first use, without blocking: its own thread
// connects to the sound server (PulseAudio, which PipeWire desktops also serve) and feeds it
// the mix; where no server answers it goes on as a null output whose clock runs in real time
// and whose sound goes nowhere, with one log line and no dialog. Tests make a `NullOutput`
// and move its clock themselves.
#include <memory>

#include "platform/audio/mixer.h"

namespace marquo::audio {

class Output {
 public:
  enum class Backend { Connecting, Pulse, Null };

  virtual ~Output() = default;

  // Any thread.
  Mixer& mixer() { return mMixer; }
  virtual Backend backend() const = 0;

  // Main thread. The process's output, opened on the first call; it lives for the process.
  static std::shared_ptr<Output> shared();

 protected:
  Output(int rate, int channels) : mMixer(rate, channels) {}

 private:
  Mixer mMixer;
};

}  // namespace marquo::audio

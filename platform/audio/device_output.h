#pragma once
// The output of a running program: a thread that mixes blocks of about 10 ms and hands them to
// the sound server, or, where none answers (or its stream fails), paces the mix by the
// steady clock and drops it. The device clock does not move while the thread connects.
#include <atomic>
#include <thread>

#include "platform/audio/output.h"

namespace marquo::audio {

class DeviceOutput : public Output {
 public:
  DeviceOutput(int rate = 48000, int channels = 2);
  // Ends the thread; at most one block is mixed after it is asked.
  ~DeviceOutput() override;
  DeviceOutput(const DeviceOutput&) = delete;
  DeviceOutput& operator=(const DeviceOutput&) = delete;

  Backend backend() const override { return mBackend.load(); }

 private:
  void run();
  void runPaced();

  std::atomic<Backend> mBackend{Backend::Connecting};
  std::atomic<bool> mEnding{false};
  std::thread mThread;
};

}  // namespace marquo::audio

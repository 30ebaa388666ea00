#pragma once
// An output whose clock moves only when its owner renders: the device of tests, where every
// sample of the mix can be read at an exact device frame without waiting. Single thread.
#include <cstddef>
#include <vector>

#include "platform/audio/output.h"

namespace marquo::audio {

class NullOutput : public Output {
 public:
  explicit NullOutput(int rate = 48000, int channels = 2) : Output(rate, channels) {}

  Backend backend() const override { return Backend::Null; }

  // Mixes the next `frames` frames and returns them interleaved; the clock moves on by as many.
  std::vector<float> render(std::size_t frames);
};

}  // namespace marquo::audio

/*
 * Sizes a buffer for the asked frames and lets the mixer fill it.
 */
#include "platform/audio/null_output.h"

namespace marquo::audio {

std::vector<float> NullOutput::render(std::size_t frames) {
  std::vector<float> out(frames * static_cast<std::size_t>(mixer().channels()));
  mixer().render(out.data(), frames);
  return out;
}

}  // namespace marquo::audio

#pragma once
// A playback stream on the PulseAudio server the environment names (PULSE_SERVER, or the
// user's own), which PipeWire desktops serve too. Made and used on one thread: the output's.
#include <cstddef>
#include <memory>

struct pa_simple;

namespace marquo::audio {

class PulseSink {
 public:
  // Connects a stream of interleaved 32-bit floats; nothing, with a log line, when no server
  // answers or it refuses the stream.
  static std::unique_ptr<PulseSink> open(int rate, int channels);
  ~PulseSink();
  PulseSink(const PulseSink&) = delete;
  PulseSink& operator=(const PulseSink&) = delete;

  // Hands the server `frames` frames, blocking while its buffer is full (about a tenth of a
  // second ahead); false, with a log line, when the stream has failed.
  bool write(const float* samples, std::size_t frames);

 private:
  PulseSink(pa_simple* stream, int channels) : mStream(stream), mChannels(channels) {}

  pa_simple* mStream;
  int mChannels;
};

}  // namespace marquo::audio

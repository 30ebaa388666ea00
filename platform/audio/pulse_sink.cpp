/*
 * Wraps one blocking PulseAudio stream: open describes the sample format and buffering and
 * connects, write converts frames to bytes and hands them over, and the destructor closes the
 * stream. Failures are logged here and returned as null or false.
 */
#include "platform/audio/pulse_sink.h"

extern "C" {
#include <pulse/error.h>
#include <pulse/simple.h>
}

#include <string>

#include "platform/log/log.h"

namespace marquo::audio {
namespace {

void fail(const char* call, int error) {
  log::systemLog(std::string("Marquo sound: ") + call + " failed: " + pa_strerror(error), log::Level::Error);
}

}  // namespace

std::unique_ptr<PulseSink> PulseSink::open(int rate, int channels) {
  pa_sample_spec spec{};
  spec.format = PA_SAMPLE_FLOAT32LE;
  spec.rate = static_cast<std::uint32_t>(rate);
  spec.channels = static_cast<std::uint8_t>(channels);
  // A short target buffer keeps the device clock close to what is heard.
  pa_buffer_attr attributes{};
  // The largest unsigned value leaves a setting to the server; only the target length is chosen
  // here.
  attributes.maxlength = static_cast<std::uint32_t>(-1);
  // A tenth of a second in bytes: stereo floats at 48000 Hz are 8 bytes a frame, so 38400 bytes.
  attributes.tlength = static_cast<std::uint32_t>(pa_frame_size(&spec) * static_cast<std::size_t>(rate) / 10);
  attributes.prebuf = static_cast<std::uint32_t>(-1);
  attributes.minreq = static_cast<std::uint32_t>(-1);
  attributes.fragsize = static_cast<std::uint32_t>(-1);
  int error = 0;
  pa_simple* stream = pa_simple_new(nullptr, "Marquo", PA_STREAM_PLAYBACK, nullptr, "Marquo sound", &spec,
                                    nullptr, &attributes, &error);
  if (!stream) {
    fail("pa_simple_new", error);
    return nullptr;
  }
  return std::unique_ptr<PulseSink>(new PulseSink(stream, channels));
}

PulseSink::~PulseSink() {
  // No drain comes first, so sound still queued may be cut off.
  pa_simple_free(mStream);
}

bool PulseSink::write(const float* samples, std::size_t frames) {
  int error = 0;
  // The length is in bytes over all channels: 480 stereo frames are 3840 bytes.
  const std::size_t bytes = frames * static_cast<std::size_t>(mChannels) * sizeof(float);
  if (pa_simple_write(mStream, samples, bytes, &error) < 0) {
    fail("pa_simple_write", error);
    return false;
  }
  return true;
}

}  // namespace marquo::audio

/*
 * Runs the mixer on its own thread, one block at a time, for as long as the output lives. Blocks
 * go to the sound server until a write fails; after that, or when no server opens, the mix is
 * still rendered at real-time pace and discarded, so the mixer's frame count keeps advancing.
 */
#include "platform/audio/device_output.h"

#include <chrono>
#include <vector>

#include "platform/audio/pulse_sink.h"
#include "platform/log/log.h"

namespace marquo::audio {
namespace {

constexpr std::size_t BLOCK_DIVISOR = 100;  // blocks of a hundredth of a second

}  // namespace

DeviceOutput::DeviceOutput(int rate, int channels) : Output(rate, channels), mThread([this] { run(); }) {}

DeviceOutput::~DeviceOutput() {
  // Set before the join, because both loops end only when they see it.
  mEnding = true;
  if (mThread.joinable()) mThread.join();
}

void DeviceOutput::run() {
  Mixer& mix = mixer();
  // At 48000 frames per second and 2 channels, a block is 480 frames, or 960 floats.
  const std::size_t block = static_cast<std::size_t>(mix.rate()) / BLOCK_DIVISOR;
  std::vector<float> samples(block * static_cast<std::size_t>(mix.channels()));
  if (auto sink = PulseSink::open(mix.rate(), mix.channels())) {
    mBackend = Backend::Pulse;
    while (!mEnding) {
      mix.render(samples.data(), block);
      if (!sink->write(samples.data(), block)) break;
    }
    if (mEnding) return;
  }
  log::systemLog("Marquo sound: no sound server, the sound goes nowhere");
  mBackend = Backend::Null;
  runPaced();
}

void DeviceOutput::runPaced() {
  Mixer& mix = mixer();
  const std::size_t block = static_cast<std::size_t>(mix.rate()) / BLOCK_DIVISOR;
  std::vector<float> samples(block * static_cast<std::size_t>(mix.channels()));
  const auto begun = std::chrono::steady_clock::now();
  const std::uint64_t first = mix.frames();
  while (!mEnding) {
    mix.render(samples.data(), block);
    // Measured from the start rather than per block, so late wake-ups do not add up: after 48000
    // frames at 48000 per second, the thread sleeps until one second past `begun`.
    const double ahead = static_cast<double>(mix.frames() - first) / mix.rate();
    std::this_thread::sleep_until(begun + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(ahead)));
  }
}

std::shared_ptr<Output> Output::shared() {
  static std::shared_ptr<Output> output = std::make_shared<DeviceOutput>();
  return output;
}

}  // namespace marquo::audio

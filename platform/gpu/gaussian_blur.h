#pragma once
// A Gaussian blur of a texture into another of the same size, as two separable GPU passes.
// Everything outside the source reads as transparent black. Made for one sigma in pixels; the
// kernel reaches 3 sigma on either side of a pixel. Used on the device's thread.
//
// The intermediate of the two passes is kept small: a tall source is blurred in bands of rows,
// the intermediate a ring of rows that holds one band and the rows its columns pass reaches
// (about BAND_BYTES, whatever the source's height). Every row is blurred along once, as
// without bands.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/gpu/gpu.h"

namespace marquo::gpu {

class GaussianBlur {
 public:
  // Nothing when sigma is not positive or the blur's shaders cannot be built.
  static std::unique_ptr<GaussianBlur> make(const std::shared_ptr<Device>& device, float sigma);
  // Links the blur's program ahead of its first use, while the compiler is at work (see
  // DeviceState::releaseCompiler), keeping only its binary.
  static void prepare(DeviceState& device);

  // The intermediate's budget in bytes, and the fewest rows of a band.
  static constexpr std::size_t BAND_BYTES = std::size_t{4} << 20;
  static constexpr int MIN_BAND_ROWS = 64;

  float sigma() const { return mSigma; }
  // How many pixels the kernel reaches on either side.
  int reach() const { return mReach; }
  // The rows of a band for a source `width` pixels wide.
  int bandRows(int width) const;
  // Encodes the blur of `source` into `destination` (equal sizes, or the same texture: a blur
  // in place) onto `buffer`.
  void encode(CommandBuffer& buffer, const std::shared_ptr<Texture>& source,
              const std::shared_ptr<Texture>& destination);

 private:
  GaussianBlur(std::shared_ptr<Device> device, unsigned program, float sigma);
  std::shared_ptr<Device> mDevice;
  unsigned mProgram;
  float mSigma;
  int mReach = 1;
  float mCentre = 1;
  std::vector<float> mTaps;  // pairs of offset and weight, one bilinear sample each side
  std::shared_ptr<Texture> mMiddle;
};

}  // namespace marquo::gpu

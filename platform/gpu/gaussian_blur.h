#pragma once
// A Gaussian blur of a texture into another of the same size, as two separable GPU passes.
// Everything outside the source reads as transparent black. Made for one sigma in pixels; the
// kernel reaches 3 sigma on either side of a pixel. Used on the device's thread.
#include <memory>
#include <vector>

#include "platform/gpu/gpu.h"

namespace marquo::gpu {

class GaussianBlur {
 public:
  // Nothing when sigma is not positive or the blur's shaders cannot be built.
  static std::unique_ptr<GaussianBlur> make(const std::shared_ptr<Device>& device, float sigma);

  float sigma() const { return mSigma; }
  // Encodes the blur of `source` into `destination` (equal sizes) onto `buffer`.
  void encode(CommandBuffer& buffer, const std::shared_ptr<Texture>& source,
              const std::shared_ptr<Texture>& destination);

 private:
  GaussianBlur(std::shared_ptr<Device> device, unsigned program, float sigma);
  std::shared_ptr<Device> mDevice;
  unsigned mProgram;
  float mSigma;
  float mCentre = 1;
  std::vector<float> mTaps;  // pairs of offset and weight, one bilinear sample each side
  std::shared_ptr<Texture> mMiddle;
};

}  // namespace marquo::gpu

#pragma once
// What every renderer of one engine shares: the GPU device and its one queue, every pipeline
// the passes use (built once, from the bundle's "Shaders" source compiled at run time), a 1 × 1
// transparent texture and image bound wherever an optional input is missing, the 64 × 64
// dither noise of the final composition, and the engine's resources: the fonts, words and zones
// table its layouts and sky read, from the same bundle as the shaders.
//
// Made once by the engine on its thread; nothing in it changes afterwards. The device and queue
// are then used from the engine's thread; `texture` runs there too.
#include <memory>
#include <vector>

#include "engine/text/resources.h"
#include "platform/draw/bitmap.h"
#include "platform/gpu/gpu.h"

namespace marquo {

struct Shared {
  // Nothing when there is no device (no message: the engine then runs without GPU), and nothing
  // with the system-log line "[MarquoEngine] shaders failed to compile" when "Shaders.glsl" is
  // missing from the bundle of `resources`, is not UTF-8 text, or does not build into every
  // pipeline. `resources` is not null.
  static std::shared_ptr<Shared> make(std::shared_ptr<gpu::Device> device,
                                      std::shared_ptr<const Resources> resources);

  // An rgba8 texture of the image's size holding its pixels (sRGB, premultiplied); the `empty`
  // texture for an image without pixels.
  std::shared_ptr<gpu::Texture> texture(const draw::Bitmap& image) const;

  // The dither noise, 64 × 64 pixels of four floats, rows from the top.
  static std::vector<float> ditherNoise();
  static constexpr int DITHER_SIZE = 64;

  std::shared_ptr<gpu::Device> device;
  std::shared_ptr<gpu::Queue> queue;
  std::shared_ptr<gpu::RenderPipeline> quad;         // text tile quads into the text target
  std::shared_ptr<gpu::RenderPipeline> downL;        // text-only downsample
  std::shared_ptr<gpu::RenderPipeline> down2;        // text and effect downsample, two outputs
  std::shared_ptr<gpu::RenderPipeline> blurH;        // horizontal pass of the separable blur
  std::shared_ptr<gpu::RenderPipeline> blurV;        // vertical pass of the separable blur
  std::shared_ptr<gpu::RenderPipeline> rowsL;        // the text glow's lattice row sums
  std::shared_ptr<gpu::RenderPipeline> rows2;        // the text and effect glows' row sums, two outputs
  std::shared_ptr<gpu::RenderPipeline> rows2Fx;      // the effect's alone, the text's left at nothing
  std::shared_ptr<gpu::RenderPipeline> glow;         // a glow from its lattice row sums
  std::shared_ptr<gpu::RenderPipeline> glowWhole;    // the board's whole glow from both row sums
  std::shared_ptr<gpu::RenderPipeline> glowWholeFx;  // the same where the text glow cannot reach
  std::shared_ptr<gpu::RenderPipeline> whole;        // the board's whole glow from the blurred glows
  std::shared_ptr<gpu::RenderPipeline> dotsT;        // LED dot field from the text layer
  // The same, the effect's dot field from the effect layer and the lit field of text and effect
  // dots; dotsT2Lit with the sky light on the effect dots.
  std::shared_ptr<gpu::RenderPipeline> dotsT2;
  std::shared_ptr<gpu::RenderPipeline> dotsT2Lit;
  // The same without the twinkle and the snow cap of the text: for the frames that show neither.
  std::shared_ptr<gpu::RenderPipeline> dotsTPlain;
  std::shared_ptr<gpu::RenderPipeline> dotsT2Plain;
  std::shared_ptr<gpu::RenderPipeline> dotsT2PlainLit;
  std::shared_ptr<gpu::RenderPipeline> skyDown;  // downsampled sky for the sky light
  std::shared_ptr<gpu::RenderPipeline> sprite;   // instanced effect sprites
  // The same sprites where unturned and square, one point each.
  std::shared_ptr<gpu::RenderPipeline> spriteDot;
  std::shared_ptr<gpu::RenderPipeline> field;  // an effect's full-screen field pass
  // The same for one kind of field each: beams, aurora, sky gradient, snow haze (kinds 1 to 4).
  std::shared_ptr<gpu::RenderPipeline> fieldBeams;
  std::shared_ptr<gpu::RenderPipeline> fieldAurora;
  std::shared_ptr<gpu::RenderPipeline> fieldSky;
  std::shared_ptr<gpu::RenderPipeline> fieldSnow;
  // The field pipeline of a kind: its own, or the one that draws every kind.
  const gpu::RenderPipeline& fieldOf(int kind) const;
  std::shared_ptr<gpu::RenderPipeline> composeBGRA;    // final composition into a view's drawable
  std::shared_ptr<gpu::RenderPipeline> composeRGBA;    // final composition into a snapshot
  std::shared_ptr<gpu::RenderPipeline> composeFxBGRA;  // the same, of a board with an effect
  std::shared_ptr<gpu::RenderPipeline> composeFxRGBA;
  std::shared_ptr<gpu::RenderPipeline> composeSkyBGRA;  // and of one whose effect lights the unlit dots
  std::shared_ptr<gpu::RenderPipeline> composeSkyRGBA;
  std::shared_ptr<gpu::ComputePipeline> blurC;     // the small-kernel glow blur
  std::shared_ptr<gpu::Texture> empty;             // 1 × 1 rgba8, all bytes 0
  std::shared_ptr<gpu::Texture> emptyField;        // 1 × 1 rgba16f, all bytes 0: a dot field of nothing
  std::shared_ptr<const draw::Bitmap> emptyImage;  // 1 × 1 transparent image
  std::shared_ptr<gpu::Texture> dither;            // 64 × 64 rgba32f noise
  // The engine's resources; never null.
  std::shared_ptr<const Resources> resources;
};

}  // namespace marquo

#pragma once
// The render targets of one board: the half-size text and effect layers, their downsampled
// copies and glows, the sky light at a 32nd, and the dot fields of one texel a dot. Made by the
// renderer of one view size; every pass of a frame reads and writes them on the engine's thread.
// Only the text layer and the sky light are made with the board; the rest are made the first
// time a pass draws into them, so that a board holds only what its signs draw.
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/placement.h"
#include "platform/gpu/gpu.h"

namespace marquo {

// Transparent black: new targets are cleared to it.
inline constexpr gpu::Color FRESH{0, 0, 0, 0};

// A render pass whose only colour attachment is `texture`, cleared to `colour` and stored.
gpu::RenderPass clearedPass(const std::shared_ptr<gpu::Texture>& texture, gpu::Color colour);
// Clears every listed texture to `colour` on the command buffer, in list order.
void clearTextures(gpu::CommandBuffer& cb, const std::vector<std::shared_ptr<gpu::Texture>>& textures,
                   gpu::Color colour);

struct BoardTargets {
  // The targets of a board of `full` pixels (width, height), not yet cleared; the effect layer,
  // the downsampled layers, the row sums, the glows, the dot fields and the blur's intermediate
  // are made on first need.
  BoardTargets(gpu::Device& device, std::pair<int, int> full);

  // Every target made with the board, for clearing it once.
  std::vector<std::shared_ptr<gpu::Texture>> made() const;

  // The dot field `field` for the lattice of `at`, made again (and cleared) when its size
  // differs; nothing, and the field dropped, for a lattice no texture can hold (a view a pixel
  // tall and thousands wide).
  static std::shared_ptr<gpu::Texture> dotField(std::shared_ptr<gpu::Texture>& field, const Placement& at,
                                                gpu::Device& device, gpu::CommandBuffer& cb);
  // The effect layer, made and cleared on `cb` when an effect first draws; false when the device
  // refuses it. A board of text alone never holds it.
  bool effectLayersMade(gpu::Device& device, gpu::CommandBuffer& cb);
  // The downsampled text layer and, with `effect`, the downsampled effects, made and cleared on
  // `cb` on first need; false when the device refuses either. Only glows that are blurred read
  // them: on the lattice the glows are worked out from the row sums.
  bool halfLayersMade(gpu::Device& device, gpu::CommandBuffer& cb, bool effect);
  // The text's row sums and, with `effect`, the effect's: a texel row for each of the lattice's
  // `rows` rows, made (and cleared) again when the lattice's rows change; false when the device
  // refuses either.
  bool rowSumsMade(gpu::Device& device, gpu::CommandBuffer& cb, int rows, bool effect);
  // The text glow and the effect glow, each made and cleared on `cb` on first need (nothing when
  // the device refuses it): with an effect the board reads only its whole glow, which is mostly
  // worked out straight from the row sums, without either.
  const std::shared_ptr<gpu::Texture>& textGlowMade(gpu::Device& device, gpu::CommandBuffer& cb);
  const std::shared_ptr<gpu::Texture>& effectGlowMade(gpu::Device& device, gpu::CommandBuffer& cb);
  // The board's whole glow, made on first need (nothing when the device refuses it): the effect
  // layer's texture once that is made, since the glow is drawn only after the layer's last read.
  const std::shared_ptr<gpu::Texture>& wholeGlowMade(gpu::Device& device);
  // The intermediate of the two-pass blur, made and cleared on `cb` on first need (nothing when
  // the device refuses it): a board whose glows are worked out on the lattice never needs it.
  const std::shared_ptr<gpu::Texture>& blurMiddleMade(gpu::Device& device, gpu::CommandBuffer& cb);

  std::pair<int, int> full;  // target size in pixels
  std::pair<int, int> half;  // the half-size targets' size
  // The text layer reaches `textMargin` half-size columns beyond the view on either side, from
  // `textLeft` (full-size pixels, 0 or less) to the view's width less `textLeft`.
  int textMargin = 0;
  float textLeft = 0;
  std::shared_ptr<gpu::Texture> textLayer;    // T: half size, wider than the view by its margins
  std::shared_ptr<gpu::Texture> effectLayer;  // E (made when an effect first draws)
  // Lh: downsampled text, source of the blurred text glow (made on first need)
  std::shared_ptr<gpu::Texture> textHalf;
  // Eh: downsampled effects, source of the blurred effect glow (made on first need)
  std::shared_ptr<gpu::Texture> effectHalf;
  // Lr, Er: the text's and the effect's row sums, the sources of the glows worked out on the
  // lattice: half-size columns by the lattice's rows (made on first need)
  std::shared_ptr<gpu::Texture> textRows;
  std::shared_ptr<gpu::Texture> effectRows;
  // BL: blurred text glow (made on first need; let go while the whole glow is worked out on the
  // lattice, which reads none of it)
  std::shared_ptr<gpu::Texture> textGlow;
  // BE: blurred effect glow (on the lattice, drawn only without the whole glow; made on first need)
  std::shared_ptr<gpu::Texture> effectGlow;
  std::shared_ptr<gpu::Texture> blurMiddle;  // Bm: intermediate of the two-pass blur (made on first need)
  // BW: the board's whole glow while an effect draws: the effect glow and, inside its box, the
  // text glow, each at its gain (half size, made on first need; the effect layer's storage, so
  // after the glow passes E holds the glow).
  std::shared_ptr<gpu::Texture> wholeGlow;
  std::shared_ptr<gpu::Texture> skyHalf;     // S: downsampled sky for the sky light, a 32nd
  std::shared_ptr<gpu::Texture> skyLight;    // Sb: blurred sky light, a 32nd
  std::shared_ptr<gpu::Texture> effectDots;  // D: effect dot field, one texel a dot
  std::shared_ptr<gpu::Texture> textDots;    // DT: text dot field
  std::shared_ptr<gpu::Texture> litDots;     // DL: lit dots of text and effect, while an effect draws
};

}  // namespace marquo

/*
 * Draws the scene once per moment with the shared engine and filters each shot into a finished
 * frame, in the order of the moments. The halos are added after the dots, so they lie smoothly
 * over the lattice.
 */
#include "engine/content/sign_content.h"
#include "installer/wallpaper/filters.h"
#include "installer/wallpaper/wallpaper.h"

namespace marquo::installer::Wallpaper {

SignEngine::Snapshot sceneSnapshot(SignEngine& engine, std::string_view moment, int width, int height) {
  engine.setOptions(sceneOptions(moment));
  engine.setContent(SignContent::block(block()));
  engine.restart();
  // Every frame starts from a fresh offscreen renderer, so nothing of the former moment's sky
  // stays in its caches.
  engine.dropOffscreen();
  return engine.snapshot(width, height, 1, FRAME_T, SignEngine::Readback::Image);
}

std::vector<draw::Bitmap> frames(int width, int height, const std::function<void()>& step) {
  SignEngine& engine = SignEngine::shared();
  const int dotPitch = pitch(height);
  std::vector<draw::Bitmap> pictures;
  for (const std::string_view moment : moments) {
    SignEngine::Snapshot shot = sceneSnapshot(engine, moment, width, height);
    std::optional<draw::Bitmap> picture;
    if (shot.image) picture = dots(std::move(*shot.image), dotPitch);
    // The bodies are read before the next round gives the engine another moment.
    if (picture) picture = glow(std::move(*picture), engine.bodies());
    // Runs for a failed frame too, so progress still reaches its end; the frame itself is left out
    // and the list comes back shorter.
    if (step) step();
    if (picture) pictures.push_back(std::move(*picture));
  }
  engine.dropOffscreen();
  return pictures;
}

}  // namespace marquo::installer::Wallpaper

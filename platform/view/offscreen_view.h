#pragma once
// A view without a window: its drawable is a texture kept by the view, and presenting records
// the frame so that a test or a tool can read it back.
#include <cstdint>
#include <vector>

#include "platform/view/view.h"

namespace marquo::view {

class OffscreenView : public View {
 public:
  // A view of width × height points at `scale` pixels a point; the drawable is each side times
  // the scale, rounded to the nearest pixel. `windowScale` stands for the scale of a window that
  // shows the view (absent: no window).
  OffscreenView(double width, double height, double scale, std::optional<double> windowScale = std::nullopt);

  double width() const override { return mWidth; }
  double height() const override { return mHeight; }
  std::pair<int, int> drawableSize() const override;
  std::optional<double> windowScale() const override { return mWindowScale; }
  std::shared_ptr<gpu::Texture> currentDrawable() override;
  void present(const std::shared_ptr<gpu::Texture>& drawable) override;

  // Resizes the view; the delegate hears of the new drawable size at once when it changes.
  void resize(double width, double height, double scale);

  // How many frames were presented, and the last of them (nothing before the first).
  int presented() const { return mPresented; }
  std::shared_ptr<gpu::Texture> lastPresented() const { return mLast; }

 private:
  double mWidth;
  double mHeight;
  double mScale;
  std::optional<double> mWindowScale;
  std::shared_ptr<gpu::Texture> mDrawable;
  std::shared_ptr<gpu::Texture> mLast;
  int mPresented = 0;
};

}  // namespace marquo::view

#pragma once
// An engine on a manual media clock and a fixed wall clock, with content made of plain
// still blocks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/sign_engine.h"

namespace marquo {

struct ManualClocks {
  double media = 1000;   // monotonic seconds
  double wall = 1.7e12;  // ms since 1970
};

inline std::unique_ptr<SignEngine> makeEngine(const std::shared_ptr<ManualClocks>& clocks) {
  return std::make_unique<SignEngine>([clocks] { return clocks->media; }, [clocks] { return clocks->wall; });
}

// A still text block: no motion, no twinkle, no effect.
inline Block stillBlock(const std::string& id, const std::string& text = "OPEN") {
  Block block;
  block.id = id;
  block.segments = {Segment(text, "#FFD60A")};
  block.motion = TextMotion::None;
  block.effect = EffectKey::None;
  return block;
}

// Blocks "a" and "b", five seconds each, in program "p".
inline SignContent twoSlotContent() {
  SignContent content;
  content.library.blocks = {stillBlock("a", "A"), stillBlock("b", "B")};
  content.library.programs = {Program{"p", "two", {Slot{"a", 5, 0}, Slot{"b", 5, 0}}, std::nullopt}};
  content.source = Source::program("p");
  return content;
}

// A test with its own engine in UTC that reads no battery; `needGpu` stops a test at once when
// the engine has no GPU resources.
class EngineTest : public ::testing::Test {
 protected:
  void makeIt(bool needGpu) {
    mEngine = makeEngine(mClocks);
    if (needGpu) {
      ASSERT_TRUE(mEngine->gpu()) << "EGL with OpenGL 4.5 and the Shaders resource are needed";
    }
    setOption([](SignOptions& o) {
      o.timeZone = "UTC";
      o.battery = false;
    });
  }
  void setOption(const std::function<void(SignOptions&)>& change) {
    SignOptions options = mEngine->options();
    change(options);
    mEngine->setOptions(options);
  }

  std::shared_ptr<ManualClocks> mClocks = std::make_shared<ManualClocks>();
  std::unique_ptr<SignEngine> mEngine;
};

}  // namespace marquo

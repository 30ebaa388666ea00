#pragma once
// An engine on a manual media clock and a fixed wall clock, with content made of plain
// still blocks.
#include <memory>
#include <string>

#include "engine/core/sign_engine.h"

namespace marquo {

struct ManualClocks {
  double media = 1000;       // monotonic seconds
  double wall = 1.7e12;      // ms since 1970
};

inline std::unique_ptr<SignEngine> makeEngine(const std::shared_ptr<ManualClocks>& clocks) {
  return std::make_unique<SignEngine>([clocks] { return clocks->media; }, [clocks] { return clocks->wall; });
}

// A still text block: no motion, no twinkle, no effect.
inline Block stillBlock(const std::string& id, const std::string& text = "OPEN") {
  Block block;
  block.id = id;
  block.segments = {Segment(text, "#FFD60A")};
  block.motion = "none";
  block.effect = "none";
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

}  // namespace marquo

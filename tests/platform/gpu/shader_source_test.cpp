#include "platform/gpu/shader_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace marquo::gpu {
namespace {

// Blocks with and without an instance name, functions calling each other (one overloaded), a
// name that appears only in a comment, a body cut by the preprocessor, and declarations that
// always stay.
constexpr const char* SOURCE = R"(struct Frame { vec4 size; };
layout(std140, binding = 0) uniform FrameA { Frame f; } frameA;
layout(std140, binding = 1) uniform FrameB { Frame f; } frameB;
layout(std430, binding = 2) readonly buffer Taps { vec2 taps[]; float count, weight; };
layout(binding = 0) uniform sampler2D tex0;
layout(location = 0) out vec4 out0;
const int READS = 3;
float lift(float x) { return x + frameA.f.size.x; }
float lift(vec2 x) { return x.x; }
/* frameB is named here only */
float spread(int i) {
  return taps[i].x;
}
void eA() { out0 = vec4(lift(1.0)); }
void eB() {
#ifdef ENTRY_eB
  out0 = vec4(spread(READS)) * weight;
#endif
}
void eC() { out0 = texture(tex0, vec2(0.5)) * frameB.f.size; eA(); }
)";

bool holds(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

TEST(ShaderSource, AnEntryKeepsWhatItReachesAndBlanksTheRestLineForLine) {
  const ShaderSource source(SOURCE);
  struct Case {
    const char* entry;
    std::vector<const char*> kept;
    std::vector<const char*> dropped;
  };
  const std::vector<Case> cases = {
      {"eA",
       {"uniform FrameA", "float lift(float x)", "float lift(vec2 x)", "void eA()"},
       {"uniform FrameB", "buffer Taps", "float spread", "void eB", "void eC"}},
      // Reached through a block member of a block without an instance name, and through a name
      // inside the preprocessor's lines.
      {"eB",
       {"buffer Taps", "float spread(int i)", "return taps[i].x;", "void eB()", "#ifdef ENTRY_eB"},
       {"uniform FrameA", "uniform FrameB", "float lift", "void eA", "void eC"}},
      {"eC",
       {"uniform FrameA", "uniform FrameB", "float lift(float x)", "void eA()", "void eC()"},
       {"buffer Taps", "float spread", "void eB"}},
  };
  for (const Case& c : cases) {
    const std::string text = source.forEntry(c.entry);
    for (const char* piece : c.kept) EXPECT_TRUE(holds(text, piece)) << c.entry << " lost " << piece;
    for (const char* piece : c.dropped) EXPECT_FALSE(holds(text, piece)) << c.entry << " kept " << piece;
    // What every entry keeps, and every line where it was.
    for (const char* piece : {"struct Frame", "uniform sampler2D tex0", "out vec4 out0", "const int READS",
                              "/* frameB is named here only */"})
      EXPECT_TRUE(holds(text, piece)) << c.entry << " lost " << piece;
    const std::string whole = SOURCE;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(whole.begin(), whole.end(), '\n'))
        << c.entry;
    const std::string line = "void " + std::string(c.entry) + "(";
    EXPECT_EQ(std::count(text.begin(), text.begin() + static_cast<long>(text.find(line)), '\n'),
              std::count(whole.begin(), whole.begin() + static_cast<long>(whole.find(line)), '\n'))
        << c.entry;
  }
  EXPECT_EQ(source.forEntry(""), SOURCE);
  EXPECT_EQ(source.text(), SOURCE);
}

// A declaration that always stays keeps what it names, and what that reaches in turn, for every
// entry, the entry that reaches nothing else included.
TEST(ShaderSource, WhatADeclarationThatStaysNamesStaysForEveryEntry) {
  const ShaderSource source(R"(float twice(float x) { return x * 2.0; }
float gain(float x) { return twice(x); }
float unused(float x) { return x; }
const float GAIN = gain(1.0);
void eD() { out0 = vec4(GAIN); }
void eE() { out0 = vec4(0.0); }
)");
  for (const char* entry : {"eD", "eE"}) {
    const std::string text = source.forEntry(entry);
    EXPECT_TRUE(holds(text, "float gain(float x)")) << entry;
    EXPECT_TRUE(holds(text, "float twice(float x)")) << entry;
    EXPECT_FALSE(holds(text, "float unused")) << entry;
  }
}

}  // namespace
}  // namespace marquo::gpu

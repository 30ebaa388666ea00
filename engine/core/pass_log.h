#pragma once
// The log of a frame's passes, kept while the engine times a still pass by pass: each pass is
// committed in a command buffer of its own, whose GPU times the engine reads afterwards.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gpu/gpu.h"

namespace marquo {

class PassLog {
 public:
  struct Pass {
    std::string label;
    std::shared_ptr<gpu::CommandBuffer> cb;
  };

  // Starts an empty log: from now on every pass is committed on its own.
  void start() { mPasses.emplace(); }
  // The passes logged since `start`, and the log stopped; nothing while none runs.
  std::optional<std::vector<Pass>> take();
  const std::optional<std::vector<Pass>>& passes() const { return mPasses; }

  // The end of the pass `label`: while the log runs, `cb` is logged and committed and the frame
  // continues in a fresh command buffer of `queue`. Nothing happens while none runs.
  void cut(const std::string& label, std::shared_ptr<gpu::CommandBuffer>& cb, gpu::Queue& queue);

 private:
  std::optional<std::vector<Pass>> mPasses;
};

}  // namespace marquo

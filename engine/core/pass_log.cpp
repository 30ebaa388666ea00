/*
 * Splits a frame's commands into separately committed passes while a log runs.
 */
#include "engine/core/pass_log.h"

#include <utility>

namespace marquo {

std::optional<std::vector<PassLog::Pass>> PassLog::take() {
  // A plain move would leave the optional engaged and logging on.
  return std::exchange(mPasses, std::nullopt);
}

void PassLog::cut(const std::string& label, std::shared_ptr<gpu::CommandBuffer>& cb, gpu::Queue& queue) {
  if (!mPasses) return;
  mPasses->push_back({label, cb});
  cb->commit();
  cb = queue.commandBuffer();
}

}  // namespace marquo

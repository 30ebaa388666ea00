#include "saver/plugin/saver_process.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/sign_engine.h"
#include "platform/gpu/gpu.h"
#include "platform/loop_qt/qt_loop.h"
#include "saver/link/link.h"

namespace marquo {
namespace {

// The views' parts as the registry sees them from the start: the real ones are made on the
// first call, which comes with a view's first start.
class LazyParts final : public SaverParts {
 public:
  explicit LazyParts(SaverProcess& process) : mProcess(process) {}
  void attach(const std::shared_ptr<view::View>& surface) override { mProcess.parts().attach(surface); }
  void detach(view::View& surface) override { mProcess.parts().detach(surface); }
  void startEngine() override { mProcess.parts().startEngine(); }
  void stopEngine() override { mProcess.parts().stopEngine(); }
  void startLink() override { mProcess.parts().startLink(); }
  void stopLink() override { mProcess.parts().stopLink(); }
  void startSound(Preview preview) override { mProcess.parts().startSound(preview); }
  void stopSound() override { mProcess.parts().stopSound(); }

 private:
  SaverProcess& mProcess;
};

// Where the host's tests read the order of the shared services' starts and stops.
std::optional<std::filesystem::path> traceFile() {
  const char* path = std::getenv("MARQUO_SAVER_TRACE");
  if (!path || !*path) return std::nullopt;
  return std::filesystem::path(path);
}

// The host's benchmark measures a still sign as still as it gets, without the slow drift of
// still text; nothing else sets this.
bool benchWithoutDrift() {
  const char* value = std::getenv("MARQUO_BENCH_NO_DRIFT");
  return value && *value;
}

}  // namespace

SaverProcess& SaverProcess::shared() {
  static SaverProcess* const process = new SaverProcess();  // lives as long as the process
  return *process;
}

SaverProcess::SaverProcess() {
  if (!loop::hasCurrent()) {
    mLoop = std::make_unique<loop::QtLoop>();
    mCurrent = std::make_unique<loop::CurrentLoop>(*mLoop);
  }
  // The engine's device presents into the host's windows on the host's display.
  gpu::Device::useX11Display(std::string());
  mSound = std::make_unique<SaverSound>(SaverSound::standardParts());
  mLazy = std::make_unique<LazyParts>(*this);
  mViews = std::make_unique<SaverViews>(*mLazy, log::Logger(Link::module(), "view"));
}

ProcessParts& SaverProcess::parts() {
  if (!mParts) {
    if (benchWithoutDrift()) {
      // The link builds its options on the engine's, so the drift stays off from here on.
      SignOptions options = SignEngine::shared().options();
      options.textDrift = false;
      SignEngine::shared().setOptions(std::move(options));
    }
    mParts = std::make_unique<ProcessParts>(SignEngine::shared(), Link::shared(), *mSound, loop::current(),
                                            traceFile());
  }
  return *mParts;
}

}  // namespace marquo

#pragma once
// What the plug-in's views share in the host's process, made on the first view: the main loop
// over the host's Qt event loop (installed as the current loop unless the host installed one),
// the engine's GPU on the host's X display, the sound, and the parts and registry of the views.
//
// Main thread only, after the host's QApplication exists. Lives until the process ends.
#include <memory>

#include "platform/loop/loop.h"
#include "saver/sound/saver_sound.h"
#include "saver/view/process_parts.h"
#include "saver/view/saver_views.h"

namespace marquo {

class SaverProcess {
 public:
  static SaverProcess& shared();

  SaverViews& views() { return *mViews; }
  // Made on first use: the engine and the link are made only when a view first starts.
  ProcessParts& parts();

 private:
  SaverProcess();

  std::unique_ptr<loop::Loop> mLoop;
  std::unique_ptr<loop::CurrentLoop> mCurrent;
  std::unique_ptr<SaverSound> mSound;
  std::unique_ptr<ProcessParts> mParts;
  std::unique_ptr<SaverParts> mLazy;
  std::unique_ptr<SaverViews> mViews;
};

}  // namespace marquo

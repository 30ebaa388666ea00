#pragma once
// What the saver views call of the objects the process shares: the engine they attach their
// surfaces to, the link and the ambient sound. The plug-in's are `SignEngine::shared()`,
// `Link::shared()` and the process's sound (`ProcessParts`); tests record the calls.
//
// Main thread only. Every start does nothing while its service runs and every stop does
// nothing while it is stopped, so the views may call them as often as their rules say.
#include <memory>

#include "platform/view/view.h"
#include "saver/view/view_record.h"

namespace marquo {

class SaverParts {
 public:
  virtual ~SaverParts() = default;

  // Registers a surface with the engine, which draws into it while it runs; attaching the same
  // surface again is harmless. The engine holds it weakly.
  virtual void attach(const std::shared_ptr<view::View>& surface) = 0;
  // The engine forgets the surface and stops drawing into it.
  virtual void detach(view::View& surface) = 0;
  virtual void startEngine() = 0;
  virtual void stopEngine() = 0;
  virtual void startLink() = 0;
  virtual void stopLink() = 0;
  // The sound decides for itself whether to play: never for a preview.
  virtual void startSound(Preview preview) = 0;
  virtual void stopSound() = 0;
};

}  // namespace marquo

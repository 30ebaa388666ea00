#pragma once
// The screen saver's ambient sound as the saver views drive it: started by every start of a
// view, stopped once no view that still draws is animating. It decides for itself whether to
// play: never for a preview, and only while the screen saver really runs.
//
// Main thread only.
#include "saver/view/view_record.h"

namespace marquo {

class SaverSound {
 public:
  virtual ~SaverSound() = default;

  // Starts the sound unless `preview` is `Preview::Yes` or it is already started.
  virtual void start(Preview preview) = 0;
  // Stops and releases everything; nothing when not started.
  virtual void stop() = 0;
  virtual bool started() const = 0;
};

}  // namespace marquo

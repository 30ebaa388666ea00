#pragma once
// The four facts the start, stop and halt rules of the saver views read of one view, with its
// surface and size: plain data, kept by the view that it describes and held weakly by the
// registry of live views. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/view/view.h"

namespace marquo {

enum class Preview { No, Yes };

struct ViewRecord {
  // Tells this view apart from every other live view of the process; stable for its life.
  std::uint64_t identity = 0;
  Preview preview = Preview::No;
  // The view's bounds, points.
  double width = 0;
  double height = 0;
  // The view is inside a window now.
  bool hasWindow = false;
  // Between the host's start and stop calls.
  bool animating = false;
  // The drawing surface: absent until the first start, absent again after a halt.
  std::shared_ptr<view::View> screen;

  // "<identity in hex> preview=<true|false> <width>x<height>", sizes truncated: the view's
  // name in log lines.
  std::string who() const;
};

}  // namespace marquo

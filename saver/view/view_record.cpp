#include "saver/view/view_record.h"

#include <cmath>
#include <cstdio>

namespace marquo {
namespace {

// A size truncated towards zero; a size that is not a finite number reads as 0.
long long whole(double points) {
  if (!std::isfinite(points) || std::fabs(points) > 1e15) return 0;
  return static_cast<long long>(points);
}

}  // namespace

std::string ViewRecord::who() const {
  char text[96];
  std::snprintf(text, sizeof text, "%llx preview=%s %lldx%lld", static_cast<unsigned long long>(identity),
                preview == Preview::Yes ? "true" : "false", whole(width), whole(height));
  return text;
}

}  // namespace marquo

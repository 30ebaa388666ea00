#include "host/bundle_choice.h"

namespace marquo::host {

std::filesystem::path chooseBundle(const std::optional<std::filesystem::path>& given) {
  if (given) return *given;
  return MARQUO_BUILD_BUNDLE;
}

}  // namespace marquo::host

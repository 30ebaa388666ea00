/*
 * Takes the addresses and version from build-time macros, then lets a set MARQUO_VERSION_URL
 * replace the version file's address and marks where it came from.
 */
#include "saver/link/link_config.h"

#include <cstdlib>

namespace marquo {

LinkConfig LinkConfig::standard() {
  LinkConfig config;
  config.api = MARQUO_API_BASE;
  config.versionFile = MARQUO_VERSION_FILE;
  config.downloadPage = MARQUO_DOWNLOAD_PAGE;
  config.version = MARQUO_SHORT_VERSION;
  if (const char* override = std::getenv("MARQUO_VERSION_URL")) {
    config.versionFile = override;
    config.versionFileSource = VersionFileSource::Environment;
  }
  return config;
}

}  // namespace marquo

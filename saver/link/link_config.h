#pragma once
// The deployment's settings of the link: the three addresses, the version this build reports,
// and the request time-out. Hosts belong to the deployment (set when building); the forms are
// fixed: the API base is "https://<service host>/marquo", the version file
// "https://<web host>/dl/marquo/version.json" and the download page
// "https://<web host>/apps/marquo".
#include <optional>
#include <string>

namespace marquo {

struct LinkConfig {
  // Where the version file's address came from. Only one from the environment may be a plain
  // "http" address (a test's loopback server); the build's is https.
  enum class VersionFileSource { Build, Environment };

  std::string api;             // base of every request path and of the hub's address
  std::string versionFile;     // the version file; "MARQUO_VERSION_URL" overrides it
  std::string downloadPage;    // where the update notice sends the user without a newer address
  std::string version;         // the plug-in's short version string, "0" when it has none
  double requestSeconds = 10;  // time-out of every request to the service
  // When set, the one certificate authority the link trusts for the service (PEM), in place
  // of the system's roots; the service's certificate is verified either way.
  std::optional<std::string> trustedAuthorityPem;
  VersionFileSource versionFileSource = VersionFileSource::Build;

  // The settings this build was made with, the version file from "MARQUO_VERSION_URL" when the
  // environment has it. The API base has no environment override.
  static LinkConfig standard();
};

}  // namespace marquo

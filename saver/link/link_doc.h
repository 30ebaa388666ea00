#pragma once
// One sign document synced from the web control service.
#include <string>

namespace marquo {

struct LinkDoc {
  std::string kind;  // the service's name of its kind: "block", "program", "schedule", ...
  std::string body;  // the JSON text of its body, as re-encoded when it arrived

  bool operator==(const LinkDoc&) const = default;
};

}  // namespace marquo

#pragma once
// Which plug-in bundle the host loads: the one given on the command line, else the build's own
// bundle (the one beside this program's build).
#include <filesystem>
#include <optional>

namespace marquo::host {

std::filesystem::path chooseBundle(const std::optional<std::filesystem::path>& given);

}  // namespace marquo::host

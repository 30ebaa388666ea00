#pragma once
// A message catalogue in the GNU ".mo" form, read whole into a map from message id to
// translation. Only singular messages are kept; the header entry (empty id) is left out.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace marquo::cities {

using Catalogue = std::map<std::string, std::string>;

// The catalogue of the file, or nothing (with the reason in `error`) when the file cannot be
// read or is not a well-formed catalogue in either byte order.
std::optional<Catalogue> readCatalogue(const std::filesystem::path& file, std::string& error);

}  // namespace marquo::cities

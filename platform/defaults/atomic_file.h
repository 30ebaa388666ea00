#pragma once
// Whole-file replacement that a reader never sees half done: the bytes go to a temporary
// file in the same folder, are flushed to disk, and the temporary is renamed over the target;
// the folder is flushed too, so the rename survives a crash.
#include <filesystem>
#include <string_view>

namespace marquo::defaults {

// True when `path` holds `bytes`; false, with the failing call in the log, when it could not
// be written (the former file is then left as it was and no temporary is left behind). The
// file is made with mode 0600.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace marquo::defaults

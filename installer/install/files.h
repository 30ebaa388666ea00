#pragma once
// Whole files for the installer: read at once, written in one step, and the guard on what it
// may remove.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace marquo::installer::files {

// The bytes of a regular file (symbolic links followed); nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> readWhole(const std::filesystem::path& file);

// Writes `bytes` to a new file beside `file`, flushes it to the disk and renames it over
// `file`, so that `file` holds either its former bytes or the new ones, never a part. The new
// file gets `permissions`. False, with nothing left behind, when any step fails.
bool writeAtomically(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes,
                     std::filesystem::perms permissions);

// True when `path` is absolute and lies strictly below `home`, itself absolute, not empty and
// not the root: the only places the installer removes anything.
bool isBelowHome(const std::filesystem::path& path, const std::filesystem::path& home);

}  // namespace marquo::installer::files

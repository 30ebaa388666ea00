#pragma once
// Property-list files: read in either form, written in the binary form.
//
// `read` takes the bytes of an XML or a binary ("bplist00") property list, telling the two
// apart by their first bytes, and gives its tree; `writeBinary` gives the binary form of a tree.
// Both keep every value that a tree can hold: dates as the exact real the file held, data, negative and
// 64-bit integers, strings outside ASCII (kept as UTF-16 in binary files, as the format asks)
// and dictionaries with their key order.
//
// Neither logs: both return nothing on failure, and the caller says what failed. Any thread.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/plist/value.h"

namespace marquo::plist {

// The tree of a property list. Nothing when the bytes are empty, larger than 4 GiB, not a
// property list, hold a dictionary with the same key twice, or nest deeper than 512 levels.
std::optional<Value> read(std::span<const std::uint8_t> bytes);

// The binary property list of a tree. Nothing when a string or key is not UTF-8 or holds a NUL
// character, or the tree nests deeper than 512 levels.
std::optional<std::vector<std::uint8_t>> writeBinary(const Value& value);

}  // namespace marquo::plist

#pragma once
// Standard Base64 (the "+/" alphabet with "=" padding), as JSON carries bytes in text.
#include <optional>
#include <string>
#include <string_view>

namespace marquo::base64 {

// The bytes as Base64 text with padding.
std::string encode(std::string_view bytes);

// The bytes of padded standard Base64; nothing for a length that is not a multiple of four, a
// character outside the alphabet or padding anywhere but at the end.
std::optional<std::string> decode(std::string_view text);

}  // namespace marquo::base64

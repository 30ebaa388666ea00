#pragma once
// Standard Base64 (RFC 4648, the "+/" alphabet, with "=" padding), the form bytes take inside
// JSON text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marquo::json {

std::string encodeBase64(const std::vector<std::uint8_t>& bytes);
// Nothing when the text is not padded Base64 or has anything outside the alphabet.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);

}  // namespace marquo::json

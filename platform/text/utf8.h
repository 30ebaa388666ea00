#pragma once
// UTF-8 text as Unicode scalar values: each malformed byte sequence reads as one U+FFFD.
#include <string>
#include <string_view>

namespace marquo::text {

std::u32string scalars(std::string_view utf8);
// The UTF-8 form of scalar values (surrogates and values above U+10FFFF as U+FFFD).
std::string utf8(std::u32string_view scalars);

}  // namespace marquo::text

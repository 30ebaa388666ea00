#pragma once
// The number text of every cache key and of the JSON writer: the shortest decimal that reads
// back to the same double, with ".0" on whole numbers and never an exponent (100000 gives
// "100000.0", 1e-7 gives "0.0000001", -0.0 gives "-0.0"). Independent of the process locale.
// Not-a-number gives "nan" and the infinities "inf" and "-inf".
#include <string>

namespace marquo {

std::string numberText(double value);

// Appends numberText(value) to `out` without a temporary string; the key builders use it.
void appendNumber(std::string& out, double value);

}  // namespace marquo

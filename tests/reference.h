// A second, independent reading of the entry grammar and of the three
// exercises, for tests only: written for plainness, not speed, so that it can
// be checked by eye against the rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Reference {

// The value of S, or nullopt when S is refused.
std::optional<std::int32_t> StrToInt(std::string_view S);

// The message a refused S must carry.
std::string RefusalMessage(std::string_view S);

// Whether S is a whole number as IntToStr must write it: decimal digits
// without a leading zero (zero is "0"), after a minus sign only for a number
// below zero. With its value read back, this leaves one text for each number.
bool IsPlainDecimal(std::string_view S);

// The lines one click appends to the memo of column 1 (left), 2 (middle) or 3
// (right) for the entered value, worked out in 64-bit arithmetic.
std::string ExpectedLines(int column, std::int32_t value);

} // namespace Reference

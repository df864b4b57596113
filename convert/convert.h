// Integer entry conversion: text to a 32-bit signed integer and back.
// Free of any GUI type, so that the numeric core builds and tests on its own.
#pragma once

#include "exception.h"

#include <cstdint>
#include <string>
#include <string_view>

// Raised when a text is not a whole number in the 32-bit signed range.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// Reads S (UTF-8 bytes) as a 32-bit signed integer.
//
// Accepted: leading blanks and tabs, one optional sign, one optional radix
// prefix ($, x, X, 0x, 0X for hexadecimal, % for binary, & for octal), then one
// or more digits of that radix and nothing else. Reading stops at the first NUL.
// Decimal texts must lie in -2147483648..2147483647; the other radices take any
// 32-bit pattern (up to 4294967295) and read it as two's complement.
// A text of 256 characters or more is refused outright.
//
// Throws EConvertError with the message "\"<S>\" is an invalid integer".
std::int32_t StrToInt(std::string_view S);

// Plain decimal text: "-" for negatives, no leading zeros, no blanks, no locale.
std::string IntToStr(std::int32_t Value);

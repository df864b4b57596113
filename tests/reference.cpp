/*
 * Reads an integer entry by stripping it from the front in a fixed order: blanks, one sign, one
 * radix prefix, then digits up to the end or the first NUL. Decimal values are range-checked,
 * while hexadecimal, binary and octal ones are taken as 32-bit patterns through Low32.
 * ExpectedLines uses the same wrap for its products, and no state is kept between calls.
 */
#include "reference.h"

#include <cstdint>

namespace Reference {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The digit value of c in radix, or -1.
int Digit(char c, int radix)
{
    const std::string_view digits = "0123456789abcdef";
    char lower = c;
    if (c >= 'A' && c <= 'F')
        lower = char(c - 'A' + 'a');
    const auto at = digits.find(lower);
    if (at == std::string_view::npos || int(at) >= radix)
        return -1;
    return int(at);
}

// Two's complement reading of the low 32 bits of v.
std::int32_t Low32(std::int64_t v)
{
    // % keeps the sign of v, so 2^32 is added and the remainder taken again: -1 becomes
    // 4294967295, which the next step turns back into -1.
    std::int64_t low = ((v % 4294967296) + 4294967296) % 4294967296;
    if (low >= 2147483648)
        low -= 4294967296;
    return std::int32_t(low);
}

} // namespace

std::optional<std::int32_t> StrToInt(std::string_view S)
{
    // Every character counts toward the length, even those after a NUL.
    if (S.size() >= 256)
        return std::nullopt;
    std::string_view text = S.substr(0, S.find('\0'));

    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);

    bool negative = false;
    if (text.starts_with('-') || text.starts_with('+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    int radix = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        radix = 16;
        text.remove_prefix(2);
    } else if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        radix = 16;
        text.remove_prefix(1);
    } else if (text.starts_with('%')) {
        radix = 2;
        text.remove_prefix(1);
    } else if (text.starts_with('&')) {
        radix = 8;
        text.remove_prefix(1);
    }

    // A sign or prefix with no digits after it is refused, as is an empty or blank entry.
    if (text.empty())
        return std::nullopt;
    for (char c : text)
        if (Digit(c, radix) < 0)
            return std::nullopt;

    // Leading zeros carry no value; what is left is short enough to add up in
    // 64 bits once the count of significant digits has been bounded.
    while (text.size() > 1 && text.front() == '0')
        text.remove_prefix(1);
    // Eleven octal digits can hold 33 bits, so the count alone does not keep octal within 32 bits;
    // the check on magnitude below does.
    const std::size_t mostDigits = radix == 10 ? 10 : radix == 16 ? 8 : radix == 8 ? 11 : 32;
    if (text.size() > mostDigits)
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (char c : text)
        magnitude = magnitude * radix + Digit(c, radix);

    if (radix == 10) {
        const std::int64_t value = negative ? -magnitude : magnitude;
        if (value < -2147483648 || value > 2147483647)
            return std::nullopt;
        return std::int32_t(value);
    }
    if (magnitude > 4294967295)
        return std::nullopt;
    // The sign applies before the wrap, so "-$FFFFFFFF" gives 1.
    return Low32(negative ? -magnitude : magnitude);
}

std::string RefusalMessage(std::string_view S) { return "\"" + std::string(S) + "\" is an invalid integer"; }

bool IsPlainDecimal(std::string_view S)
{
    const bool minus = !S.empty() && S.front() == '-';
    if (minus)
        S.remove_prefix(1);
    // Refuses "", "-", "007" and "-0", but lets "0" through.
    if (S.empty() || (S.front() == '0' && (S.size() > 1 || minus)))
        return false;
    for (const char c : S) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::string ExpectedLines(int column, std::int32_t value)
{
    const std::int64_t n = value;
    std::string lines;
    const auto line = [&lines](std::int64_t number, const char *label = "") {
        lines += std::to_string(number) + label + "\n";
    };
    switch (column) {
    case 1: {
        // Binary digits of the magnitude, least significant first, signed.
        const int sign = n < 0 ? -1 : 1;
        // Negated in 64 bits, as -2147483648 has no positive counterpart in 32.
        std::int64_t magnitude = n < 0 ? -n : n;
        do {
            // For -6 the lines are 0, -1, -1.
            line(sign * (magnitude % 2));
            magnitude /= 2;
        } while (magnitude != 0);
        break;
    }
    case 2: {
        // Decimal digits weighted 1, 2, 4, ..., each with the sign of n.
        line(n, " cislo_2");
        const int sign = n < 0 ? -1 : 1;
        std::int64_t magnitude = n < 0 ? -n : n;
        std::int64_t weight = 1, sum = 0;
        do {
            // For 123 the sum is 3*1 + 2*2 + 1*4 = 11.
            sum += weight * (magnitude % 10);
            weight *= 2;
            magnitude /= 10;
        } while (magnitude != 0);
        line(sign * sum, " visledok");
        break;
    }
    case 3:
        for (std::int64_t factor = 1; factor <= 10; ++factor)
            line(Low32(n * factor));
        // 55 is 1 + 2 + ... + 10; wrapping once here equals wrapping after every addition.
        line(Low32(n * 55));
        break;
    }
    return lines;
}

} // namespace Reference

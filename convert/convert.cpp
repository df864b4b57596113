#include "convert.h"
#include "wrap.h"

#include <charconv>
#include <cstddef>

namespace {

// The longest text that can be accepted has 255 characters.
constexpr std::size_t kMaxLength = 255;

[[noreturn]] void Refuse(std::string_view S)
{
    std::string message;
    message.reserve(S.size() + 24);
    message += '"';
    message += S;
    message += "\" is an invalid integer";
    throw EConvertError(std::move(message));
}

// Value of c as a digit of radix, or a value >= radix when it is none.
constexpr unsigned DigitValue(unsigned char c) noexcept
{
    if (c - '0' < 10u)
        return c - '0';
    const unsigned lower = c | 0x20u; // folds 'A'..'F' onto 'a'..'f'
    if (lower - 'a' < 6u)
        return lower - 'a' + 10;
    return 99;
}

} // namespace

std::int32_t StrToInt(std::string_view S)
{
    if (S.size() > kMaxLength)
        Refuse(S);

    // A NUL ends the text as far as reading goes; what follows it only counted
    // toward the length above.
    const char *p = S.data();
    const char *end = p + S.size();
    // Finding it once up front keeps the loops below to a single end test.
    if (const void *nul = std::char_traits<char>::find(p, S.size(), '\0'))
        end = static_cast<const char *>(nul);

    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;

    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }

    unsigned radix = 10;
    if (p != end) {
        switch (*p) {
        case '$':
        case 'x':
        case 'X':
            radix = 16;
            ++p;
            break;
        case '%':
            radix = 2;
            ++p;
            break;
        case '&':
            radix = 8;
            ++p;
            break;
        case '0':
            // "0" starts a prefix only when an x follows at once; otherwise
            // it is an ordinary leading zero.
            if (end - p >= 2 && (p[1] == 'x' || p[1] == 'X')) {
                radix = 16;
                p += 2;
            }
            break;
        default:
            break;
        }
    }

    if (p == end)
        Refuse(S); // no digit at all

    // Decimal keeps to the signed range, with one more on the negative side;
    // the other radices take any 32-bit pattern.
    const std::uint64_t limit = radix != 10 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;

    // The value never exceeds the limit before a step, so value * 16 + 15
    // stays far inside 64 bits: one comparison per digit is enough.
    std::uint64_t value = 0;
    if (radix == 10) {
        for (; p != end; ++p) {
            const unsigned d = static_cast<unsigned char>(*p) - unsigned('0');
            if (d >= 10)
                Refuse(S);
            value = value * 10 + d;
            if (value > limit)
                Refuse(S);
        }
    } else {
        for (; p != end; ++p) {
            const unsigned d = DigitValue(static_cast<unsigned char>(*p));
            if (d >= radix)
                Refuse(S);
            value = value * radix + d;
            if (value > limit)
                Refuse(S);
        }
    }

    const auto pattern = static_cast<std::uint32_t>(value);
    // Negate through unsigned: -2147483648 has no positive counterpart, and
    // -$80000001 must wrap to 2147483647.
    return negative ? WrappingNeg(pattern) : static_cast<std::int32_t>(pattern);
}

std::string IntToStr(std::int32_t Value)
{
    char buffer[11]; // "-2147483648" is the longest
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value);
    return std::string(buffer, result.ptr);
}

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

} // namespace

// Flattened: from_chars is compiled into this function instead of being
// called, which takes about a third off the time of an entry.
[[gnu::flatten]] std::int32_t StrToInt(std::string_view S)
{
    // Every character counts toward the length, those after a NUL too.
    if (S.size() > kMaxLength)
        Refuse(S);

    // Reading ends at the end of the text or at its first NUL. No character
    // that the steps below take (blank, sign, prefix, digit) is a NUL, so
    // each of them stops there, and nothing after the NUL is looked at.
    std::string_view rest = S;

    // Leading blanks and tabs, nothing else.
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);

    // At most one sign, and nothing between it and what follows.
    const bool negative = rest.starts_with('-');
    if (negative || rest.starts_with('+'))
        rest.remove_prefix(1);

    // One radix prefix. "0x" is a prefix only as a pair: a "0" on its own
    // is an ordinary digit.
    int radix = 10;
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        radix = 16;
        rest.remove_prefix(2);
    } else if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        radix = 16;
        rest.remove_prefix(1);
    } else if (rest.starts_with('%')) {
        radix = 2;
        rest.remove_prefix(1);
    } else if (rest.starts_with('&')) {
        radix = 8;
        rest.remove_prefix(1);
    }

    // One or more digits of the radix, read as an unsigned number. from_chars
    // takes no blank, sign or prefix, so one left over stops it at once. It
    // fails on a text without a digit (invalid_argument) and on digits beyond
    // 32 bits (result_out_of_range), however many leading zeros stand before
    // them. After the last digit must come the end of what is read.
    std::uint32_t pattern = 0;
    const char *const end = rest.data() + rest.size();
    const auto [stop, error] = std::from_chars(rest.data(), end, pattern, radix);
    if (error != std::errc() || (stop != end && *stop != '\0'))
        Refuse(S);

    // Decimal keeps to the signed range, with one more on the negative side;
    // the other radices take any 32-bit pattern.
    if (radix == 10 && pattern > (negative ? 0x80000000u : 0x7FFFFFFFu))
        Refuse(S);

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

#include "convert.h"
#include "wrap.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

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

// Digit values by character code: 0 to 15 for "0".."9", "A".."F" and
// "a".."f", kNotADigit for everything else, NUL included. One load per
// character instead of a chain of range tests.
constexpr unsigned char kNotADigit = 0xFF;
constexpr auto kDigitValues = [] {
    std::array<unsigned char, 256> values{};
    values.fill(kNotADigit);
    for (int c = '0'; c <= '9'; ++c)
        values[c] = static_cast<unsigned char>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) {
        values[c] = static_cast<unsigned char>(c - 'a' + 10);
        values[c - 'a' + 'A'] = static_cast<unsigned char>(c - 'a' + 10);
    }
    return values;
}();

// Blank or tab. Most characters tested here are digits or signs, which the
// first comparison alone turns away.
constexpr bool IsBlank(char c) noexcept
{
    return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t');
}

// How many digits of Radix always stay within the smallest limit (2147483647
// for decimal, 4294967295 for the others), leading zeros or not.
template <unsigned Radix>
constexpr std::ptrdiff_t kDigitsWithinLimit = Radix == 10 ? 9 : Radix == 16 ? 8 : Radix == 8 ? 10 : 32;

// Reads up to eight decimal digits from the eight bytes at p, all at once,
// into value; returns how many digits there were before the first byte that
// is not one. Long entries spend most of their time here instead of going
// round the loop below once per digit.
inline int ReadEightDecimal(const char *p, std::uint64_t &value) noexcept
{
    static_assert(std::endian::native == std::endian::little, "the first character must load into the low byte");
    constexpr std::uint64_t kEach = 0x0101010101010101; // one per byte
    std::uint64_t chunk;
    std::memcpy(&chunk, p, sizeof chunk);

    // A byte is a digit when its high half is 3 and adding 6 leaves it 3
    // ("0" to "9" are 0x30 to 0x39). Any other byte leaves a bit set here. A
    // carry out of a byte only reaches the bytes after it, so the first byte
    // with a bit set is the first that is not a digit.
    const std::uint64_t high = chunk & (0xF0 * kEach);
    const std::uint64_t highPlus6 = (chunk + 6 * kEach) & (0xF0 * kEach);
    const std::uint64_t notDigits = (high ^ (0x30 * kEach)) | (highPlus6 ^ (0x30 * kEach));
    const int count = notDigits ? std::countr_zero(notDigits) / 8 : 8;
    if (count == 0)
        return 0;

    // Digit values, the non-digits shifted out at the top and zeros (leading
    // zeros of the number) shifted in at the bottom. Then neighbours are
    // joined in three steps: pairs of digits, groups of four, all eight. No
    // step carries from one lane into the next.
    std::uint64_t digits = (chunk & (0x0F * kEach)) << (8 * (8 - count));
    digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FF;
    digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFF;
    digits = (digits * 10000 + (digits >> 32)) & 0x00000000FFFFFFFF;
    value = digits;
    return count;
}

// Reads the digits of Radix from p on into value (which starts at 0), most
// significant first, and returns where they stop: at end or at the first
// character that is not a digit of Radix. Returns nullptr as soon as the value
// passes limit. The radix is a constant here, so that the step is a shift or a
// multiply by a constant.
template <unsigned Radix>
const char *ReadDigits(const char *p, const char *end, std::uint64_t limit, std::uint64_t &value) noexcept
{
    const auto digit = [](char c) -> unsigned {
        // Decimal is what people type: one subtraction tells its digits.
        if constexpr (Radix == 10)
            return static_cast<unsigned char>(c) - unsigned('0');
        else
            return kDigitValues[static_cast<unsigned char>(c)];
    };

    // The first digits cannot pass any limit, so they go without the limit
    // test: that is most texts, whole.
    std::ptrdiff_t safeDigits = kDigitsWithinLimit<Radix>;
    if constexpr (Radix == 10) {
        if (end - p >= 8) {
            const int count = ReadEightDecimal(p, value);
            p += count;
            if (count < 8)
                return p;
            safeDigits -= 8;
        }
    }
    const char *const safeEnd = end - p > safeDigits ? p + safeDigits : end;
    for (; p != safeEnd; ++p) {
        const unsigned d = digit(*p);
        if (d >= Radix)
            return p;
        value = value * Radix + d;
    }
    // From here on the value is tested at every digit. It never exceeds the
    // limit (< 2^32) before a step, so value * 16 + 15 stays far inside 64
    // bits, and a text is refused as soon as its digits pass the limit.
    for (; p != end; ++p) {
        const unsigned d = digit(*p);
        if (d >= Radix)
            return p;
        value = value * Radix + d;
        if (value > limit)
            return nullptr;
    }
    return p;
}

} // namespace

std::int32_t StrToInt(std::string_view S)
{
    if (S.size() > kMaxLength)
        Refuse(S);

    // Reading ends at the end of the text or at its first NUL. No character
    // that the steps below take (blank, sign, prefix, digit) is a NUL, so each
    // step stops at a NUL by itself; only the end needs to tell a NUL, which
    // ends the text, from a stray character, which refuses it. That spares a
    // separate search for the NUL through every text.
    const char *p = S.data();
    const char *const end = p + S.size();

    while (p != end && IsBlank(*p))
        ++p;

    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }

    unsigned radix = 10;
    // A digit from 1 to 9 is the most common start and never begins a prefix:
    // it skips the prefix tests.
    if (p != end && !(static_cast<unsigned char>(*p) - unsigned('1') < 9u)) {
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

    const char *const digits = p;
    // Decimal keeps to the signed range, with one more on the negative side;
    // the other radices take any 32-bit pattern.
    const std::uint64_t limit = radix != 10 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;

    std::uint64_t value = 0;
    switch (radix) {
    case 10:
        p = ReadDigits<10>(p, end, limit, value);
        break;
    case 16:
        p = ReadDigits<16>(p, end, limit, value);
        break;
    case 8:
        p = ReadDigits<8>(p, end, limit, value);
        break;
    default:
        p = ReadDigits<2>(p, end, limit, value);
        break;
    }
    if (!p)
        Refuse(S);

    // At least one digit, and nothing after the last one but the end or a NUL.
    if (p == digits || (p != end && *p != '\0'))
        Refuse(S);

    const auto pattern = static_cast<std::uint32_t>(value);
    // Negate through unsigned: -2147483648 has no positive counterpart, and
    // -$80000001 must wrap to 2147483647.
    return negative ? WrappingNeg(pattern) : static_cast<std::int32_t>(pattern);
}

namespace {

// "00" to "99": one lookup gives two digits and halves the divisions.
constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int n = 0; n < 100; ++n) {
        pairs[2 * n] = static_cast<char>('0' + n / 10);
        pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
    }
    return pairs;
}();

// Number of decimal digits of n, without a branch: the bit width gives
// floor(log10) or one less (1233 / 4096 is just under log10(2)), and one
// comparison with the power of ten settles it. Setting the lowest bit never
// changes the count, and makes 0 count as the one digit it is written with.
constexpr int DecimalDigits(std::uint32_t n) noexcept
{
    constexpr std::uint32_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    n |= 1;
    const int guess = static_cast<int>((std::bit_width(n) * 1233) >> 12);
    return guess + (n >= kPowers[guess] ? 1 : 0);
}

} // namespace

std::string IntToStr(std::int32_t Value)
{
    const bool negative = Value < 0;
    // Through unsigned: -2147483648 has no positive counterpart.
    const std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(Value) : static_cast<std::uint32_t>(Value);

    // All ten digit places are written, leading zeros too, and the text is cut
    // from the right end. The work is the same for every value, so there is
    // no loop whose length a branch would have to guess (values typed and
    // computed here come in all lengths).
    char buffer[11]; // "-2147483648" is the longest
    char *const end = buffer + sizeof buffer;
    std::uint32_t rest = magnitude;
    for (int place = 2; place <= 10; place += 2) {
        std::memcpy(end - place, &kDigitPairs[2 * (rest % 100)], 2);
        rest /= 100;
    }
    const int digits = DecimalDigits(magnitude);
    // The sign goes just before the first digit either way; it is only part
    // of the text when the value is negative.
    end[-digits - 1] = '-';
    return std::string(end - digits - (negative ? 1 : 0), end);
}

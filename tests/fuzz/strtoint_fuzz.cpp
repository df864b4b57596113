// Differential fuzzing: StrToInt against the reference reading of the grammar.
// Both must give the same value or both refuse, a refusal with the exact
// message; an accepted value must also be written by IntToStr plainly (no
// leading zero, a minus sign only below zero), and survive IntToStr and back.
//
// Random bytes rarely make a number, so a custom mutator puts together texts
// from the grammar's own pieces half of the time (blanks, tabs, signs,
// prefixes, digits of every radix, the characters next to the digits, NUL,
// non-ASCII bytes, lengths around 255 and 256) and leaves the rest to
// libFuzzer's own mutations.
#include "convert/convert.h"
#include "reference.h"

#include <cstddef>
#include <iterator>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t *data, std::size_t size, std::size_t maxSize);

namespace {

[[noreturn]] void Mismatch(std::string_view text, const std::string &production, const std::string &reference)
{
    std::fprintf(stderr, "MISMATCH for %zu bytes:", text.size());
    for (unsigned char c : text)
        std::fprintf(stderr, " %02x", c);
    std::fprintf(stderr, "\n  StrToInt:  %s\n  reference: %s\n", production.c_str(), reference.c_str());
    std::abort();
}

std::string Describe(const std::optional<std::int32_t> &value, const std::string &message)
{
    return value ? "value " + std::to_string(*value) : "refused with " + message;
}

// One piece of a text, picked from the grammar and its near misses.
std::string Piece(std::minstd_rand &random)
{
    static const char *const pieces[] = {
        " ",
        "\t",
        "  \t ",
        "-",
        "+",
        "$",
        "x",
        "X",
        "0x",
        "0X",
        "%",
        "&",
        "0",
        "00000000",
        "1",
        "7",
        "8",
        "9",
        "a",
        "F",
        "f",
        "g",
        "G",
        "2147483647",
        "2147483648",
        "4294967295",
        "4294967296",
        "FFFFFFFF",
        "80000000",
        "7FFFFFFF",
        "100000000",
        "37777777777",
        "40000000000",
        "11111111111111111111111111111111",
        "\xc2\xa0",
        "\xd9\xa1",
        "\xef\xbc\x91",
        "\xff",
        "\x80",
        "\xb5",
        ".",
        "e",
        ",",
        "\n",
        "\r",
        // Just below and above the digits, and runs of eight and seven digits.
        "/",
        ":",
        ";",
        "<",
        "=",
        ">",
        "?",
        "12345678",
        "1234567",
    };
    constexpr std::size_t count = sizeof pieces / sizeof *pieces;
    const std::size_t pick = random() % (count + 1);
    if (pick == count)
        return std::string(1, '\0'); // a NUL of its own: the table can't hold one as a C string
    return pieces[pick];
}

// A text near the length limit: padding of blanks or zeros, then a short tail.
std::string NearTheLimit(std::minstd_rand &random)
{
    std::string tail;
    for (int n = random() % 4; n >= 0; --n)
        tail += Piece(random);
    const std::size_t length = 250 + random() % 12; // 250..261
    const char pad = random() % 2 ? '0' : ' ';
    std::string text(length > tail.size() ? length - tail.size() : 0, pad);
    if (pad == '0' && random() % 2)
        text.insert(0, Piece(random));
    return text + tail;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    const std::optional<std::int32_t> expected = Reference::StrToInt(text);
    std::optional<std::int32_t> got;
    std::string message;
    try {
        got = StrToInt(text);
    } catch (const EConvertError &e) {
        message = e.Message();
    }

    const std::string expectedMessage = expected ? std::string() : Reference::RefusalMessage(text);
    if (got != expected || message != expectedMessage)
        Mismatch(text, Describe(got, message), Describe(expected, expectedMessage));

    if (got) {
        if (const std::string written = IntToStr(*got); !Reference::IsPlainDecimal(written))
            Mismatch(text, "IntToStr wrote \"" + written + "\"", "a plain decimal text");
    }
    if (got && Reference::StrToInt(IntToStr(*got)) != *got)
        Mismatch(text, "round trip of " + std::to_string(*got) + " failed", "none");
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t *data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    std::minstd_rand random(seed);
    if (random() % 2)
        return LLVMFuzzerMutate(data, size, maxSize);

    std::string text;
    switch (random() % 3) {
    case 0: // a fresh text from pieces
        for (int n = 1 + random() % 6; n > 0; --n)
            text += Piece(random);
        break;
    case 1: // near the length limit
        text = NearTheLimit(random);
        break;
    default: // a piece spliced into the current input
        text.assign(reinterpret_cast<const char *>(data), size);
        text.insert(size ? random() % (size + 1) : 0, Piece(random));
        break;
    }
    if (text.size() > maxSize)
        text.resize(maxSize);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

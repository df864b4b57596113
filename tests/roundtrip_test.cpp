// Every 32-bit value (or an evenly spread sample of them) through IntToStr and
// back through StrToInt, and through the hexadecimal, binary and octal texts of
// its bit pattern, on all cores. The decimal text must also be plain (no
// leading zero, a minus sign only below zero), which with its value read back
// leaves one text for each value.
//
//   roundtrip_test            a sample: every 4099th value and the edges
//   roundtrip_test --all      all 2^32 values
#include "convert/convert.h"
#include "reference.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

std::mutex failureMutex;
std::string failure;
std::atomic<bool> failed{false};

void Fail(std::string_view text, std::int32_t expected, const std::string &got)
{
    const std::lock_guard lock(failureMutex);
    if (!failed.exchange(true))
        failure = "\"" + std::string(text) + "\" should give " + std::to_string(expected) + ", got " + got;
}

// Converts text and checks that it gives expected.
void Check(std::string_view text, std::int32_t expected)
{
    try {
        if (const std::int32_t got = StrToInt(text); got != expected)
            Fail(text, expected, std::to_string(got));
    } catch (const EConvertError &e) {
        Fail(text, expected, e.Message());
    }
}

// The digits of a number in one radix, right-aligned in a buffer with room for
// a prefix before them. Counting up changes only the digits that carry, which
// costs a small part of writing the number out afresh.
class Digits
{
public:
    explicit Digits(int radix) : radix_(radix) {}

    void Set(std::uint32_t value)
    {
        char text[32];
        char *const end = std::to_chars(std::begin(text), std::end(text), value, radix_).ptr;
        const auto size = std::size_t(end - text);
        first_ = std::end(buffer_) - size;
        std::memcpy(first_, text, size);
    }

    // The number one higher (within 32 bits).
    void Next()
    {
        for (char *digit = std::end(buffer_) - 1;; --digit) {
            if (digit < first_) {
                *digit = '1';
                first_ = digit;
                return;
            }
            const int value = *digit <= '9' ? *digit - '0' : *digit - 'a' + 10;
            if (value + 1 < radix_) {
                *digit = Digit(value + 1);
                return;
            }
            *digit = '0';
        }
    }

    std::string_view Text(std::string_view prefix)
    {
        // A loop, not memcpy: the prefix has a character or two, and a call
        // for so few costs more than the copy.
        char *const start = first_ - prefix.size();
        std::copy(prefix.begin(), prefix.end(), start);
        return {start, std::size_t(std::end(buffer_) - start)};
    }

private:
    static char Digit(int value) { return char(value < 10 ? '0' + value : 'a' + value - 10); }

    int radix_;
    char buffer_[2 + 32];
    char *first_ = std::end(buffer_);
};

// The texts of one value after another.
struct Texts
{
    Digits hex{16}, binary{2}, octal{8};

    void Set(std::uint32_t pattern)
    {
        for (Digits *digits : {&hex, &binary, &octal})
            digits->Set(pattern);
    }
    void Next()
    {
        for (Digits *digits : {&hex, &binary, &octal})
            digits->Next();
    }
};

// texts must hold the digits of pattern.
void CheckValue(std::uint32_t pattern, Texts &texts)
{
    const auto value = static_cast<std::int32_t>(pattern);
    // The decimal text itself: reading it back alone would let a leading
    // zero through.
    const std::string text = IntToStr(value);
    if (!Reference::IsPlainDecimal(text))
        Fail("IntToStr", value, '"' + text + '"');
    Check(text, value);

    // The hexadecimal prefixes and the letter case take turns from value to value.
    constexpr std::string_view hexPrefixes[] = {"$", "x", "X", "0x", "0X"};
    const std::string_view hexPrefix = hexPrefixes[(pattern >> 1) % 5];
    if (pattern & 1) {
        const std::string_view digits = texts.hex.Text("");
        char upper[2 + 8];
        char *const end = std::copy(hexPrefix.begin(), hexPrefix.end(), upper);
        // The digits are 0-9 and a-f: only the letters change.
        std::transform(digits.begin(), digits.end(), end, [](char c) { return char(c >= 'a' ? c - 'a' + 'A' : c); });
        Check({upper, hexPrefix.size() + digits.size()}, value);
    } else {
        Check(texts.hex.Text(hexPrefix), value);
    }
    Check(texts.binary.Text("%"), value);
    Check(texts.octal.Text("&"), value);
}

// Counting up must come to the same digits as writing the number out.
void CheckCounted(std::uint32_t pattern, Texts &counted)
{
    Texts written;
    written.Set(pattern);
    for (const auto member : {&Texts::hex, &Texts::binary, &Texts::octal}) {
        if (const std::string_view got = (counted.*member).Text(""); got != (written.*member).Text(""))
            Fail(std::string((written.*member).Text("")), static_cast<std::int32_t>(pattern),
                 "\"" + std::string(got) + "\" when counted up to it");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const bool all = argc > 1 && std::strcmp(argv[1], "--all") == 0;
    const std::uint64_t step = all ? 1 : 4099;
    constexpr std::uint64_t kCount = std::uint64_t(1) << 32;
    constexpr std::uint64_t kChunk = std::uint64_t(1) << 20;

    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::uint64_t> nextChunk{0};
    std::atomic<std::uint64_t> checked{0};
    const auto work = [&] {
        std::uint64_t mine = 0;
        for (std::uint64_t chunk; !failed && (chunk = nextChunk.fetch_add(kChunk)) < kCount;) {
            // The sample starts every chunk afresh, so it does not depend on the threads.
            // The full run counts the texts up from the chunk's first value.
            Texts texts;
            std::uint64_t v = chunk;
            for (; v < chunk + kChunk; v += step, ++mine) {
                if (v == chunk || step != 1)
                    texts.Set(std::uint32_t(v));
                else
                    texts.Next();
                CheckValue(std::uint32_t(v), texts);
            }
            if (step == 1)
                CheckCounted(std::uint32_t(v - 1), texts);
        }
        checked += mine;
    };
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(work);
    for (auto &thread : pool)
        thread.join();

    // The edges of every radix, whatever the sample missed.
    for (const std::uint32_t edge : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFFu, 0xFFFFFFFEu}) {
        Texts texts;
        texts.Set(edge);
        CheckValue(edge, texts);
        ++checked;
    }

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%llu values checked, 4 texts each, on %u threads in %.1f s\n",
                static_cast<unsigned long long>(checked.load()), threads, seconds);
    if (failed) {
        std::printf("FAIL: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}

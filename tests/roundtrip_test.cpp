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
#include <cctype>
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

// prefix followed by the digits of pattern in radix.
std::string_view Render(char (&buffer)[48], std::string_view prefix, std::uint32_t pattern, int radix, bool upper)
{
    std::memcpy(buffer, prefix.data(), prefix.size());
    char *end = std::to_chars(buffer + prefix.size(), std::end(buffer), pattern, radix).ptr;
    if (upper)
        std::transform(buffer + prefix.size(), end, buffer + prefix.size(),
                       [](char c) { return char(std::toupper(static_cast<unsigned char>(c))); });
    return {buffer, std::size_t(end - buffer)};
}

void CheckValue(std::uint32_t pattern)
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
    char buffer[48];
    Check(Render(buffer, hexPrefix, pattern, 16, pattern & 1), value);
    Check(Render(buffer, "%", pattern, 2, false), value);
    Check(Render(buffer, "&", pattern, 8, false), value);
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
            for (std::uint64_t v = chunk; v < chunk + kChunk; v += step, ++mine)
                CheckValue(std::uint32_t(v));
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
        CheckValue(edge);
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

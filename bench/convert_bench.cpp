// Entry conversion against the standard library's own conversions on the same
// texts: StrToInt against std::from_chars, IntToStr against std::to_chars.
//
// Every side is one out-of-line call per text with the same result type, so
// that the figures compare the conversions and not the cost of a call:
// StrToInt and IntToStr live in the convert library, and the references are
// kept out of line here (std::from_chars and std::to_chars are header
// templates that would otherwise be inlined into the loop). IntToStr returns a
// std::string, so its reference builds the same std::string from to_chars's
// buffer: that is what a caller of to_chars would write to get a string.
#include "table.h"

#include "convert/convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kTexts = 4096; // a power of two, for cheap cycling

struct Texts
{
    std::vector<std::string> storage;
    std::vector<std::string_view> views;
    void Add(std::string text) { storage.push_back(std::move(text)); }
    void Seal() { views.assign(storage.begin(), storage.end()); }
};

// 32-bit decimal texts of every length from 1 to 10 digits, about a third of
// them negative; the values behind them are kept for IntToStr.
struct DecimalSet
{
    Texts texts;
    std::vector<std::int32_t> values;

    DecimalSet()
    {
        std::mt19937 random(20240611);
        std::uniform_int_distribution<int> digitCount(1, 10);
        std::uniform_int_distribution<int> sign(0, 2);
        for (std::size_t k = 0; k < kTexts; ++k) {
            const int digits = digitCount(random);
            const std::int64_t low = digits == 1 ? 0 : std::int64_t(std::pow(10.0, digits - 1));
            const std::int64_t high = std::min<std::int64_t>(std::int64_t(std::pow(10.0, digits)) - 1, INT32_MAX);
            std::int64_t value = std::uniform_int_distribution<std::int64_t>(low, high)(random);
            if (sign(random) == 0)
                value = -value;
            values.push_back(std::int32_t(value));
            texts.Add(std::to_string(value));
        }
        texts.Seal();
    }
};

// Hexadecimal texts of 1 to 8 digits in mixed case, each with a "$" or "0x"
// prefix for StrToInt and without it for from_chars.
struct HexSet
{
    Texts prefixed;
    Texts bare;

    HexSet()
    {
        std::mt19937 random(20240612);
        std::uniform_int_distribution<int> digitCount(1, 8);
        std::uniform_int_distribution<int> coin(0, 1);
        std::uniform_int_distribution<int> digit(0, 15);
        for (std::size_t k = 0; k < kTexts; ++k) {
            std::string digits;
            for (int n = digitCount(random); n > 0; --n) {
                const int d = digit(random);
                digits += char(d < 10 ? '0' + d : (coin(random) ? 'A' : 'a') + d - 10);
            }
            prefixed.Add((coin(random) ? "$" : "0x") + digits);
            bare.Add(digits);
        }
        prefixed.Seal();
        bare.Seal();
    }
};

const DecimalSet &Decimal()
{
    static const DecimalSet set;
    return set;
}

const HexSet &Hex()
{
    static const HexSet set;
    return set;
}

[[gnu::noinline]] std::int32_t FromChars(std::string_view text)
{
    std::int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

[[gnu::noinline]] std::uint32_t FromCharsHex(std::string_view text)
{
    std::uint32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return value;
}

[[gnu::noinline]] std::string ToChars(std::int32_t value)
{
    char buffer[11];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// One iteration converts the whole set, so that the harness's own cost per
// iteration does not blur the difference; the table divides by the set size.
template <auto Convert>
void Parse(benchmark::State &state, const std::vector<std::string_view> &texts)
{
    for (auto _ : state) {
        for (const std::string_view text : texts)
            benchmark::DoNotOptimize(Convert(text));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(texts.size()));
}

template <auto Convert>
void Render(benchmark::State &state)
{
    const auto &values = Decimal().values;
    for (auto _ : state) {
        for (const std::int32_t value : values) {
            std::string text = Convert(value);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}

void StrToIntDecimal(benchmark::State &state) { Parse<StrToInt>(state, Decimal().texts.views); }
void FromCharsDecimal(benchmark::State &state) { Parse<FromChars>(state, Decimal().texts.views); }
void StrToIntHex(benchmark::State &state) { Parse<StrToInt>(state, Hex().prefixed.views); }
void FromCharsHex16(benchmark::State &state) { Parse<FromCharsHex>(state, Hex().bare.views); }
void IntToStrDecimal(benchmark::State &state) { Render<IntToStr>(state); }
void ToCharsDecimal(benchmark::State &state) { Render<ToChars>(state); }

BENCHMARK(StrToIntDecimal)->ComputeStatistics("min", bench::Fastest);
BENCHMARK(FromCharsDecimal)->ComputeStatistics("min", bench::Fastest);
BENCHMARK(StrToIntHex)->ComputeStatistics("min", bench::Fastest);
BENCHMARK(FromCharsHex16)->ComputeStatistics("min", bench::Fastest);
BENCHMARK(IntToStrDecimal)->ComputeStatistics("min", bench::Fastest);
BENCHMARK(ToCharsDecimal)->ComputeStatistics("min", bench::Fastest);

// The sets are the ones the benchmarks use: make sure both sides read the same
// values, so that no side gets away with less work.
bool SetsAgree()
{
    for (std::size_t k = 0; k < kTexts; ++k) {
        if (StrToInt(Decimal().texts.views[k]) != FromChars(Decimal().texts.views[k]) ||
            std::uint32_t(StrToInt(Hex().prefixed.views[k])) != FromCharsHex(Hex().bare.views[k]) ||
            IntToStr(Decimal().values[k]) != ToChars(Decimal().values[k]))
            return false;
    }
    return true;
}

// Under callgrind, --toggle-collect='*Once*' counts this loop and nothing else.
template <class Convert, class Inputs>
[[gnu::noinline]] void Once(Convert convert, const Inputs &inputs)
{
    for (const auto &input : inputs)
        benchmark::DoNotOptimize(convert(input));
}

// The table's rows, from the fastest repetitions the collector holds.
void PrintRows(const bench::Collector &collector)
{
    const auto row = [&](const char *figure, const char *name, const char *reference, double goal) {
        bench::PrintRow(figure, collector.Ns(name) / kTexts, collector.Ns(reference) / kTexts, "ns", goal);
    };
    // Guards against a slow regression, not a race: StrToInt reads its digits
    // with from_chars and adds the grammar around them, and IntToStr is
    // to_chars with the same string built.
    row("StrToInt, decimal, per text", "StrToIntDecimal", "FromCharsDecimal", 2.0);
    row("StrToInt, hexadecimal with $ or 0x, per text", "StrToIntHex", "FromCharsHex16", 2.0);
    row("IntToStr, per value", "IntToStrDecimal", "ToCharsDecimal", 1.25);
}

} // namespace

int main(int argc, char **argv)
{
    if (bench::ListRows(argc, argv)) {
        PrintRows(bench::Collector());
        return 0;
    }
    // "--once NAME": that benchmark's loop exactly once, for counting its
    // instructions under callgrind (see docs/performance.md).
    if (argc == 3 && std::string_view(argv[1]) == "--once") {
        const std::string_view name = argv[2];
        if (name == "StrToIntDecimal")
            Once(StrToInt, Decimal().texts.views);
        else if (name == "FromCharsDecimal")
            Once(FromChars, Decimal().texts.views);
        else if (name == "StrToIntHex")
            Once(StrToInt, Hex().prefixed.views);
        else if (name == "FromCharsHex16")
            Once(FromCharsHex, Hex().bare.views);
        else if (name == "IntToStrDecimal")
            Once(IntToStr, Decimal().values);
        else if (name == "ToCharsDecimal")
            Once(ToChars, Decimal().values);
        else
            return 2;
        return 0;
    }
    if (!SetsAgree()) {
        std::fprintf(stderr, "the conversions disagree with their references\n");
        return 1;
    }
    // The fastest of many short repetitions of each side (see bench::Fastest).
    bench::Collector collector("min");
    bench::RunRepeated(argc, argv, collector, 25, true, 0.1);
    PrintRows(collector);
    return bench::ExitCode();
}

/*
 * Runs StrToInt and IntToStr against fixed expectations and against a second reader,
 * Reference::StrToInt. Rows written by hand and rows generated around stray characters go through
 * one parameterized test body, which checks either the value or the exact refusal message. The
 * plain tests after it cover what a row can't express: characters swapped in at every place of a
 * long entry, views that end before their buffer does, decimal output, and the round trip from
 * number to text and back.
 */
#include "convert/convert.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;

struct Row
{
    // Not owned, and gtest keeps copies of the rows until the tests run, so the characters must
    // live that long: literals in kRows, strings of a static vector in StrayCharacterRows.
    const char *name;
    // A std::string, not a char pointer, because some rows carry NULs inside the text and the
    // length has to count them.
    std::string text;
    std::optional<std::int32_t> value; // nullopt: refused
};

// gtest prints a failing parameter through this operator, so a report shows the row's name. The
// name must be set by then, as a null one can't be streamed.
std::ostream &operator<<(std::ostream &os, const Row &row) { return os << row.name; }

// Empty on purpose: it only ties the Row parameter to the test body, which both instantiations
// below share.
class StrToIntTest : public testing::TestWithParam<Row>
{};

TEST_P(StrToIntTest, ValueOrRefusal)
{
    const Row &row = GetParam();
    // The fuzzer and the monkey trust the reference: it must read every row alike.
    EXPECT_EQ(Reference::StrToInt(row.text), row.value) << "reference";
    // Asks whether a value is present, not whether it is nonzero: the row "0" holds 0 and still
    // counts as accepted.
    if (row.value) {
        EXPECT_EQ(StrToInt(row.text), *row.value);
        return;
    }
    // A try block instead of EXPECT_THROW, because the message is compared too. An exception of
    // another type leaves the body and gtest reports it as a failure.
    try {
        StrToInt(row.text);
        FAIL() << "accepted";
    } catch (const EConvertError &e) {
        // The whole text, untouched, between double quotes.
        EXPECT_EQ(e.Message(), '"' + row.text + "\" is an invalid integer");
    }
}

// Texts with a NUL need the s suffix, which keeps the full literal length; "5" stands in a literal
// of its own since "\05" would be read as one octal escape. Radix rows wrap: -$80000001 is
// 4294967296 - 2147483649 = 2147483647. The length limit counts the whole text, so 254 zeros and a
// 7 pass, while a 7 followed by 255 NULs is refused although the NUL would end it early.
const Row kRows[] = {
    {"zero", "0", 0},
    {"leading blanks", "  42", 42},
    {"leading tab", "\t42", 42},
    {"trailing blank", "42 ", std::nullopt},
    {"plus", "+7", 7},
    {"minus", "-7", -7},
    {"leading zeros", "007", 7},
    {"minus zero", "-0", 0},
    {"dollar hex", "$1F", 31},
    {"dollar hex lower", "$1f", 31},
    {"0x lower", "0x1f", 31},
    {"0X upper", "0X1F", 31},
    {"x prefix", "x10", 16},
    {"X prefix", "X10", 16},
    {"mixed case hex", "$aBcD", 0xABCD},
    {"binary", "%101", 5},
    {"octal", "&17", 15},
    {"minus hex", "-$10", -16},
    {"minus 0x", "-0x10", -16},
    {"minus binary", "-%101", -5},
    {"plus hex", "+$10", 16},
    {"blanks then hex", " \t$10", 16},
    {"max", "2147483647", 2147483647},
    {"plus max", "+2147483647", 2147483647},
    {"just out of range", "2147483648", std::nullopt},
    {"plus just out of range", "+2147483648", std::nullopt},
    {"min", "-2147483648", INT32_MIN},
    {"just below min", "-2147483649", std::nullopt},
    {"unsigned max decimal", "4294967295", std::nullopt},
    {"far out of range", "99999999999999999999", std::nullopt},
    {"hex max signed", "$7FFFFFFF", 2147483647},
    {"hex sign bit", "$80000000", INT32_MIN},
    {"hex all ones", "$FFFFFFFF", -1},
    {"32 binary ones", "%" + std::string(32, '1'), -1},
    {"33 binary ones", "%" + std::string(33, '1'), std::nullopt},
    {"hex just out of range", "$100000000", std::nullopt},
    {"hex zeros before all ones", "0x00000000FFFFFFFF", -1},
    {"octal max", "&37777777777", -1},
    {"octal just out of range", "&40000000000", std::nullopt},
    {"minus hex sign bit", "-$80000000", INT32_MIN},
    {"minus hex wraps", "-$80000001", 2147483647},
    {"minus hex all ones", "-$FFFFFFFF", 1},
    {"empty", "", std::nullopt},
    {"one blank", " ", std::nullopt},
    {"lone minus", "-", std::nullopt},
    {"lone plus", "+", std::nullopt},
    {"lone dollar", "$", std::nullopt},
    {"lone 0x", "0x", std::nullopt},
    {"lone x", "x", std::nullopt},
    {"lone percent", "%", std::nullopt},
    {"lone ampersand", "&", std::nullopt},
    {"sign and prefix only", "-$", std::nullopt},
    {"octal digit 8", "&8", std::nullopt},
    {"binary digit 2", "%2", std::nullopt},
    {"hex letter g", "$1G", std::nullopt},
    {"exponent", "1e3", std::nullopt},
    {"decimal point", "1.0", std::nullopt},
    {"trailing letter", "12a", std::nullopt},
    {"blank inside", "1 2", std::nullopt},
    {"space after minus", "- 5", std::nullopt},
    {"sign after sign", "+-5", std::nullopt},
    {"double minus", "--5", std::nullopt},
    {"sign after prefix", "$-10", std::nullopt},
    {"0x after a zero", "00x10", std::nullopt},
    {"prefix after prefix", "$0x10", std::nullopt},
    {"0b is no prefix", "0b101", std::nullopt},
    {"hex letters without prefix", "1F", std::nullopt},
    {"non-ASCII digit", "\xd9\xa1", std::nullopt},
    {"NUL ends the text", "7\0abc"s, 7},
    {"zero then NUL", "0\0"s, 0},
    {"NUL alone", "\0"s, std::nullopt},
    {"minus then NUL", "-\0"s, std::nullopt},
    {"NUL before digit",
     " \0"
     "5"s,
     std::nullopt},
    {"255 characters", std::string(254, '0') + "7", 7},
    {"256 characters", std::string(255, '0') + "7", std::nullopt},
    {"254 blanks then digit", std::string(254, ' ') + "7", 7},
    {"255 blanks", std::string(255, ' '), std::nullopt},
    {"NUL within 256 characters", "7" + std::string(255, '\0'), std::nullopt},
    {"300 characters quoted whole", std::string(300, 'a'), std::nullopt},
};

// gtest accepts only letters, digits and underscores in a parameter's test name, so "0x lower"
// becomes "0x_lower". Names must still differ within a suite after this replacement.
std::string RowName(const char *name)
{
    std::string text;
    // The cast matters where char is signed: std::isalnum is undefined for negative values other
    // than EOF.
    for (const char *c = name; *c; ++c)
        text += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return text;
}

INSTANTIATE_TEST_SUITE_P(Entries, StrToIntTest, testing::ValuesIn(kRows),
                         [](const auto &info) { return RowName(info.param.name); });

// A character just below or above the digits ("/" and ":" to "?"), or a byte
// with the high bit set, at any of the first eight places of a long decimal
// text must refuse the text; a NUL there ends it. A reader that takes digits
// several at a time is where such a character would slip through.
std::vector<Row> StrayCharacterRows()
{
    // Each stray has a name in words because RowName would turn the characters themselves into
    // identical underscores.
    static const struct
    {
        char c;
        const char *name;
    } strays[] = {{'/', "slash"},   {':', "colon"},    {';', "semicolon"},  {'<', "less"},       {'=', "equals"},
                  {'>', "greater"}, {'?', "question"}, {'\x80', "byte 80"}, {'\xb5', "byte B5"}, {'\xff', "byte FF"}};
    // Static so that the name pointers in the returned rows stay valid after the function returns.
    // names[k] belongs to rows[k] only if this vector starts empty, so the function is meant to be
    // called once.
    static std::vector<std::string> names;
    std::vector<Row> rows;
    // Exactly eight digits, eight behind a sign, and twelve, where digits remain after the eight
    // places tried.
    for (const std::string_view digits : {"12345678", "-12345678", "123456789012"}) {
        const std::size_t first = digits.front() == '-' ? 1 : 0;
        for (std::size_t place = first; place < first + 8; ++place) {
            for (const auto &stray : strays) {
                std::string text(digits);
                text[place] = stray.c;
                names.push_back(std::string(stray.name) + " at " + std::to_string(place) + " of " +
                                std::string(digits));
                rows.push_back({nullptr, text, std::nullopt});
            }
            std::string text(digits);
            text[place] = '\0';
            names.push_back("NUL at " + std::to_string(place) + " of " + std::string(digits));
            // The result depends on the place: a NUL at 3 of "12345678" leaves "123", while one at
            // 0, or right after the minus, leaves no digit and is refused. The expected value
            // comes from the reference, so these rows test that both readers agree.
            rows.push_back({nullptr, text, Reference::StrToInt(text)});
        }
    }
    // Named once the names have stopped moving.
    for (std::size_t k = 0; k < rows.size(); ++k)
        rows[k].name = names[k].c_str();
    return rows;
}

INSTANTIATE_TEST_SUITE_P(StrayCharacters, StrToIntTest, testing::ValuesIn(StrayCharacterRows()),
                         [](const auto &info) { return RowName(info.param.name); });

// A character just past a radix's digits, or just before them, refuses the
// text at every place of a long entry: among the first digits, which can never
// pass a limit, and after them, where they can.
TEST(StrToInt, RefusesANeighbourOfTheDigitsAtEveryPlace)
{
    const struct
    {
        const char *prefix;
        std::string_view neighbours;
    } radices[] = {
        {"", ":/"},      // after "9", before "0"
        {"-", ":/"},     // the negative limit
        {"$", ":/@G`g"}, // also before "A" and "a", after "F" and "f"
        {"0x", ":/@G`g"}, {"&", "8/"}, {"%", "2/"},
    };
    for (const auto &radix : radices) {
        // Counts digits without the prefix. All but the last are zeros, so the value stays 1
        // however long the text, and a refusal below can't come from overflow or, at 42 characters
        // at most, from the length limit.
        for (const std::size_t digits : {12, 40}) {
            const std::string one = radix.prefix + std::string(digits - 1, '0') + "1";
            // The unaltered text must be accepted first, or the refusals below would prove
            // nothing. The string_view makes this a comparison of characters, not of pointers.
            ASSERT_EQ(StrToInt(one), radix.prefix == std::string_view("-") ? -1 : 1) << one;
            // Starts behind the prefix, so that the sign or radix mark stays intact and only
            // digits are replaced.
            for (std::size_t place = std::strlen(radix.prefix); place < one.size(); ++place) {
                for (const char neighbour : radix.neighbours) {
                    std::string text = one;
                    text[place] = neighbour;
                    EXPECT_EQ(Reference::StrToInt(text), std::nullopt) << "reference: " << text;
                    EXPECT_THROW(StrToInt(text), EConvertError) << text;
                }
            }
        }
    }
}

// The text ends where the view ends, whatever the bytes after it.
TEST(StrToInt, ReadsOnlyTheView)
{
    // The view holds just "0"; a reader that looked one byte further would see the 0x prefix and
    // return 16.
    EXPECT_EQ(StrToInt(std::string_view("0x10", 1)), 0);
    EXPECT_EQ(StrToInt(std::string_view("-0x10", 2)), 0);
    EXPECT_EQ(StrToInt(std::string_view("123456789", 8)), 12345678);
    EXPECT_EQ(StrToInt(std::string_view("12345678", 7)), 1234567);
    EXPECT_EQ(StrToInt(std::string_view("7a", 1)), 7);
    // Only "$" is in view, so there is no digit, even though one follows in memory.
    EXPECT_THROW(StrToInt(std::string_view("$10", 1)), EConvertError);
}

TEST(IntToStr, PlainDecimal)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-1), "-1");
    EXPECT_EQ(IntToStr(7), "7");
    EXPECT_EQ(IntToStr(2147483647), "2147483647");
    // Its magnitude, 2147483648, has no positive int32_t, so negating the value as signed would
    // overflow.
    EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
}

// Known texts at both sides of every change in the number of digits.
TEST(IntToStr, DigitCountEdges)
{
    // Covers lengths from one to ten digits, with both signs, since a wrong digit count would show
    // as a lost or extra leading character. INT32_MIN + 1 is the lowest value whose negation still
    // fits.
    const struct
    {
        std::int32_t value;
        const char *text;
    } rows[] = {
        {9, "9"},
        {10, "10"},
        {11, "11"},
        {-9, "-9"},
        {-10, "-10"},
        {-11, "-11"},
        {99, "99"},
        {100, "100"},
        {-100, "-100"},
        {999, "999"},
        {1000, "1000"},
        {-999, "-999"},
        {9999, "9999"},
        {10000, "10000"},
        {-10001, "-10001"},
        {99999, "99999"},
        {100000, "100000"},
        {-100000, "-100000"},
        {999999, "999999"},
        {1000000, "1000000"},
        {-1000001, "-1000001"},
        {9999999, "9999999"},
        {10000000, "10000000"},
        {-9999999, "-9999999"},
        {99999999, "99999999"},
        {100000000, "100000000"},
        {-100000001, "-100000001"},
        {999999999, "999999999"},
        {1000000000, "1000000000"},
        {1000000001, "1000000001"},
        {-999999999, "-999999999"},
        {-1000000000, "-1000000000"},
        {INT32_MIN + 1, "-2147483647"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(IntToStr(row.value), row.text) << row.value;
}

// Every text is plain (no leading zero, a minus sign only below zero) and
// reads back as its value: for one value, that leaves one text.
TEST(IntToStr, RoundTripsThroughStrToInt)
{
    // The counter is 64 bits wide so that stepping past INT32_MAX ends the loop instead of
    // overflowing. The step gives about 65,000 values across the range, and as it ends in 1, the
    // last decimal digit keeps changing.
    for (std::int64_t v = INT32_MIN; v <= INT32_MAX; v += 65521) {
        const std::string text = IntToStr(static_cast<std::int32_t>(v));
        ASSERT_TRUE(Reference::IsPlainDecimal(text)) << text;
        ASSERT_EQ(StrToInt(text), v);
    }
    // The other direction doesn't keep the text: prefixes and leading zeros are lost, and only the
    // value comes back.
    EXPECT_EQ(IntToStr(StrToInt("007")), "7");
    EXPECT_EQ(IntToStr(StrToInt("$FF")), "255");
}

// Handlers for either base class must catch a refusal, which depends on the public inheritance
// from Exception and std::exception.
TEST(EConvertError, IsAnException)
{
    EXPECT_THROW(StrToInt("abc"), Exception);
    EXPECT_THROW(StrToInt("abc"), std::exception);
}

} // namespace

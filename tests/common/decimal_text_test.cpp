/*
 * Drives the decimal text helpers through tables of inputs and expected results. WholeNumber takes
 * integral decimal text, and ScaledDecimal shifts the decimal point left. HundredthsText writes an
 * int64 count of hundredths, and IsoTimestamp reformats tape stamps. AmountHundredths parses typed
 * amounts. Every helper except HundredthsText returns std::nullopt for text it refuses.
 */
#include "common/decimal_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavrelo {
namespace {

TEST(WholeNumber, TakesIntegersWithAZeroFractionOnly) {
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"1200", 1200},
        {"-5", -5},
        {"+7", 7},
        {"0", 0},
        {"007", 7},
        {"1200.00", 1200},
        {"1677721701", 1677721701},
        {"999999999999999999", 999999999999999999},
        {"1000000000000000000", std::nullopt},
        {"12.5", std::nullopt},
        {".5", std::nullopt},
        {"1e3", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"0x10", std::nullopt},
    };
    // A fraction is accepted only when it is all zeros, so "1200.00" passes and "12.5" does not.
    // Eighteen nines pass but 1000000000000000000 is refused, although it fits in an int64.
    // Blanks, hex and exponents are refused.
    for (const auto& c : cases) EXPECT_EQ(WholeNumber(c.text), c.value) << c.text;
}

TEST(ScaledDecimal, MovesThePointWithoutRounding) {
    const struct {
        const char* text;
        int places;
        std::optional<std::string> scaled;
    } cases[] = {
        {"1200", 2, "12.00"},
        {"5", 2, "0.05"},
        {"-5", 2, "-0.05"},
        {"-0", 2, "0.00"},
        {"0", 2, "0.00"},
        {"1500", 3, "1.500"},
        {"150", 3, "0.150"},
        {"12.5", 2, "0.125"},
        {"1200.00", 2, "12.00"},
        {"1677721701", 2, "16777217.01"},
        {"123456789012345678901", 2, "1234567890123456789.01"},
        {"0012", 2, "0.12"},
        {"20.00", 0, "20"},
        {"1e3", 2, std::nullopt},
        {"", 2, std::nullopt},
        {"abc", 2, std::nullopt},
    };
    // The point moves left with no rounding and no digits lost: "12.5" at 2 places keeps its
    // fraction digit as "0.125". Leading zeros drop, so "0012" becomes "0.12", and "-0" loses its
    // sign. The 21-digit case is beyond any int64, showing the shift works on the digits as text.
    for (const auto& c : cases) {
        EXPECT_EQ(ScaledDecimal(c.text, c.places), c.scaled) << c.text << " " << c.places;
    }
}

TEST(HundredthsText, WritesCurrencyUnits) {
    EXPECT_EQ(HundredthsText(1200), "12.00");
    EXPECT_EQ(HundredthsText(5), "0.05");
    EXPECT_EQ(HundredthsText(-5), "-0.05");
    EXPECT_EQ(HundredthsText(-1234), "-12.34");
    EXPECT_EQ(HundredthsText(0), "0.00");
    // INT64_MIN has no positive counterpart in int64, yet -9223372036854775808 hundredths must
    // still come out digit for digit as -92233720368547758.08.
    EXPECT_EQ(HundredthsText(INT64_MIN), "-92233720368547758.08");
}

TEST(IsoTimestamp, KnowsTheTwoStampsOfTheTape) {
    EXPECT_EQ(IsoTimestamp("20140430144200"), "2014-04-30T14:42:00");
    EXPECT_EQ(IsoTimestamp("20140430"), "2014-04-30");
    // Only 14-digit and 8-digit stamps are accepted, so 13 digits, dashes, empty text and a single
    // digit all give nullopt.
    EXPECT_EQ(IsoTimestamp("2014043014420"), std::nullopt);
    EXPECT_EQ(IsoTimestamp("2014-04-30"), std::nullopt);
    EXPECT_EQ(IsoTimestamp(""), std::nullopt);
    EXPECT_EQ(IsoTimestamp("0"), std::nullopt);
}

TEST(AmountHundredths, TakesWhatAnOperatorTypesForAnAmount) {
    const struct {
        const char* text;
        std::optional<std::int64_t> hundredths;
    } cases[] = {
        {"128.50", 12850},
        {"128.5", 12850},
        {"128", 12800},
        {"0.07", 7},
        {"-3.20", -320},
        {"999999999999999.99", 99999999999999999},
        {"1000000000000000", std::nullopt},  // 16 digits before the point
        {"128.", std::nullopt},
        {".50", std::nullopt},
        {"128.505", std::nullopt},
        {"+1", std::nullopt},
        {"12,50", std::nullopt},
        {"1e3", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
    };
    // At most 15 digits may stand before the point, and one or two digits after it. A minus sign
    // is allowed but a plus is not, and a bare point on either side is refused. So "128.5" gives
    // 12850, while "128." and "128.505" give nullopt.
    for (const auto& c : cases) EXPECT_EQ(AmountHundredths(c.text), c.hundredths) << c.text;
}

}  // namespace
}  // namespace tavrelo

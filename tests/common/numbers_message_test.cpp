// The conversion errors quote the text they refused: a short one whole, a long one by its first
// bytes and its length, so that a value of megabytes never makes a message of megabytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/errors.h"
#include "common/numbers.h"

namespace tavrelo {
namespace {

// Runs convert and returns the what() text of the ConversionError it throws. If nothing is thrown,
// the test is marked failed and empty text is returned, so the caller's comparison fails as well.
std::string MessageOf(const std::function<void()>& convert) {
    try {
        convert();
    } catch (const ConversionError& error) {
        return error.what();
    }
    ADD_FAILURE() << "no ConversionError";
    return {};
}

struct Parser {
    const char* name;
    std::function<void(std::string_view)> parse;
};

// Each parser is wrapped in a lambda that discards its result, so all three fit one std::function
// signature and carry a name for failure output.
const Parser kParsers[] = {
    {"ParseFloat", [](std::string_view t) { ParseFloat(t); }},
    {"ParseInt", [](std::string_view t) { ParseInt(t); }},
    {"ParseIntSkippingLeadingBlanks", [](std::string_view t) { ParseIntSkippingLeadingBlanks(t); }},
};

TEST(NumberMessages, LongTextsAreQuotedByTheirFirstBytesAndLength) {
    const std::string megabyte_of_digits(1 << 20, '7');
    const std::string letters = std::string(1 << 20, 'x');
    // This text is 102 bytes long. The quote is cut by byte count, so its head is 64 copies of the
    // same high byte, whatever characters they stand for.
    const std::string cyrillic_then_digits = std::string(100, '\xE0') + "12";
    const struct {
        const Parser& parser;
        std::string text;
        const char* reason;
    } cases[] = {
        {kParsers[0], megabyte_of_digits, " is not a valid floating point value (out of range)"},
        {kParsers[0], letters, " is not a valid floating point value"},
        {kParsers[0], "1e" + megabyte_of_digits,
         " is not a valid floating point value (out of range)"},
        {kParsers[0], cyrillic_then_digits, " is not a valid floating point value"},
        {kParsers[1], megabyte_of_digits, " is not a valid integer value"},
        {kParsers[1], letters, " is not a valid integer value"},
        {kParsers[2], std::string(1 << 20, ' ') + "x", " is not a valid integer value"},
    };
    for (const auto& c : cases) {
        const std::string message = MessageOf([&] { c.parser.parse(c.text); });
        // Every long case expects the first 64 bytes, then "...", then the full length in bytes,
        // then the reason.
        const std::string head = c.text.substr(0, 64);
        EXPECT_EQ(message,
                  "'" + head + "...' (" + std::to_string(c.text.size()) + " bytes)" + c.reason)
            << c.parser.name << " of " << c.text.size() << " bytes";
    }
}

TEST(NumberMessages, TextsUpTo64BytesAreQuotedWhole) {
    // at_limit is exactly 64 bytes and must be quoted whole, while one_more is 65 bytes and its
    // head drops the final 'x'.
    const std::string at_limit = std::string(63, '1') + "x";
    const std::string one_more = std::string(64, '1') + "x";
    const std::string one_more_head = one_more.substr(0, 64);
    for (const Parser& p : kParsers) {
        // Only ParseFloat uses the floating point wording, and the two integer parsers share the
        // integer wording.
        const std::string reason = std::string(p.name) == "ParseFloat"
                                       ? " is not a valid floating point value"
                                       : " is not a valid integer value";
        EXPECT_EQ(MessageOf([&] { p.parse(at_limit); }), "'" + at_limit + "'" + reason) << p.name;
        EXPECT_EQ(MessageOf([&] { p.parse(one_more); }),
                  "'" + one_more_head + "...' (65 bytes)" + reason)
            << p.name;
        EXPECT_EQ(MessageOf([&] { p.parse(""); }), "''" + reason) << p.name;
    }
    // Short texts keep the "(out of range)" suffix too: 1e39 exceeds the largest finite float,
    // about 3.4e38.
    EXPECT_EQ(MessageOf([] { ParseFloat("1e39"); }),
              "'1e39' is not a valid floating point value (out of range)");
}

}  // namespace
}  // namespace tavrelo

/*
 * Declares the range and date options that the commands share, each checked by a CLI11 validator
 * before any command runs. A validator returns an empty text to accept a value, or a complaint to
 * reject it. SplitDateTime later cuts an accepted "dd.mm.yy hh:mm" text at its blank into the date
 * and time parts that the retrieval takes.
 */
#include "cli/date_options.h"

#include <CLI/CLI.hpp>

#include "common/errors.h"
#include "common/numbers.h"
#include "retrieval/date_values.h"

namespace tavrelo::cli {
namespace {

// The length of "dd.mm.yy hh:mm".
constexpr std::size_t kDateTimeLength = 14;

std::string CheckDateTime(const std::string& text) {
    // Only the length of 14 and the blank as the ninth character are checked here; the digits are
    // left to the date and time parsers below.
    if (text.size() != kDateTimeLength || text[8] != ' ') {
        return "expected \"dd.mm.yy hh:mm\", got \"" + text + "\"";
    }
    try {
        const DateTimeText parts = SplitDateTime(text);
        // Both parsers are called only for the ConversionError they throw on a bad value; their
        // results are dropped.
        ShortDate::FromText(parts.date);
        time_e::FromText(parts.time);
    } catch (const ConversionError&) {
        return "expected \"dd.mm.yy hh:mm\" in digits, got \"" + text + "\"";
    }
    return {};
}

std::string CheckInteger(const std::string& text) {
    try {
        ParseInt(text);
    } catch (const ConversionError&) {
        return "\"" + text + "\" is not a decimal integer";
    }
    return {};
}

}  // namespace

CLI::Option* AddNumberRangeOption(CLI::App& command, std::vector<std::string>& numbers,
                                  const std::string& description) {
    // expected(2) makes CLI11 take exactly two values, so a command can read numbers[0] and
    // numbers[1] once the option was given.
    return command.add_option("--numbers", numbers, description)
        ->expected(2)
        ->type_name("FIRST LAST")
        ->check(CLI::Validator(CheckInteger, "INTEGER"));
}

void AddDateRangeOption(CLI::App& command, const std::string& name, std::vector<std::string>& dates,
                        const std::string& description) {
    command.add_option(name, dates, description)
        ->expected(2)
        ->type_name("\"dd.mm.yy hh:mm\"")
        ->check(CLI::Validator(CheckDateTime, "DATE TIME"));
}

DateTimeText SplitDateTime(const std::string& text) {
    const std::size_t blank = text.find(' ');
    // With no blank, the whole text is the date and the time is empty. Validated options always
    // hold the blank.
    if (blank == std::string::npos) return {text, {}};
    return {text.substr(0, blank), text.substr(blank + 1)};
}

void AddDateOption(CLI::App& command, const std::string& name, std::string& date,
                   const std::string& description) {
    command.add_option(name, date, description)
        ->type_name("\"dd.mm.yy hh:mm\"")
        ->check(CLI::Validator(CheckDateTime, "DATE TIME"));
}

}  // namespace tavrelo::cli

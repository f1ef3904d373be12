#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace tavrelo::cli {

// The ranges of the command line, as the request window's number, date and time edits take them.

// Declares --numbers FIRST LAST, two decimal integers.
CLI::Option* AddNumberRangeOption(CLI::App& command, std::vector<std::string>& numbers,
                                  const std::string& description);

// Declares an option taking two "dd.mm.yy hh:mm" texts.
void AddDateRangeOption(CLI::App& command, const std::string& name, std::vector<std::string>& dates,
                        const std::string& description);

// A "dd.mm.yy hh:mm" text as its date and time parts.
struct DateTimeText {
    std::string date;
    std::string time;
};
DateTimeText SplitDateTime(const std::string& text);

// Declares an option taking one "dd.mm.yy hh:mm" text.
void AddDateOption(CLI::App& command, const std::string& name, std::string& date,
                   const std::string& description);

}  // namespace tavrelo::cli

#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tavrelo::cli {

// The periods of the command line, as the request window's date and time edits take them.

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

#pragma once

#include <optional>
#include <string_view>

#include "link/exchange.h"
#include "retrieval/retrieval_observer.h"

namespace tavrelo {

// The number range of a date range, as the register answered it.
struct NumberRange {
    int first = 1;
    int last = 1;
};

// The "F" request on its own, for a caller that fetches nothing (and so writes no XML file).
// The four edits: start date, end date (dd.mm.yy), start time, end time (hh:mm); ConversionError
// when one holds no date or time.

// Asks the register for the numbers of the date range; nullopt when no reply came (result 0 or
// -1). Shows no message.
std::optional<NumberRange> QueryNumberRange(Exchange& exchange, std::string_view start_date,
                                            std::string_view end_date, std::string_view start_time,
                                            std::string_view end_time);

// "Вернуть номера": queries the range and returns it. Without a reply it reports
// NoNumberRangeMessage() to `observer` (unless the lost connection has been reported) and
// returns nullopt.
std::optional<NumberRange> ReturnNumbers(Exchange& exchange, RetrievalObserver& observer,
                                         std::string_view start_date, std::string_view end_date,
                                         std::string_view start_time, std::string_view end_time);

}  // namespace tavrelo

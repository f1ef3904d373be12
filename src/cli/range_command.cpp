/*
 * Runs the range command over a register session. It asks the register for the document numbers of
 * a date period and prints them as FIRST LAST on one line.
 */
#include "cli/range_command.h"

#include <CLI/CLI.hpp>

#include "cli/date_options.h"
#include "cli/exit_status.h"
#include "cli/standard_streams.h"
#include "cli/tape_output.h"
#include "common/cp1251.h"
#include "common/errors.h"
#include "retrieval/retrieval.h"

namespace tavrelo::cli {

std::string RangeCommand::Description() const {
    return "Print the first and the last document number of a period";
}

void RangeCommand::AddCommandOptions(CLI::App& command) {
    AddDateRangeOption(command, "--dates", dates_, "Start and end of the period");
    command.get_option("--dates")->required();
}

int RangeCommand::Run(RegisterSession& session) {
    // --dates is required and validated, so both texts and their blanks are present.
    const DateTimeText start = SplitDateTime(dates_[0]);
    const DateTimeText end = SplitDateTime(dates_[1]);
    std::optional<NumberRange> range;
    try {
        range = ReturnNumbers(session.exchange, session.reporter, start.date, end.date, start.time,
                              end.time);
    } catch (const Error& error) {
        ReportResponseFailure(Cp1251ToUtf8(error.what()));
        return kExitBadResponse;
    }
    // Having no range from ReturnNumbers ends with the retrieval status 9.
    if (!range) return kExitRetrievalFailed;
    // For example, first 120 and last 135 print as "120 135" followed by a newline.
    return WriteToStandardOutput(std::to_string(range->first) + " " + std::to_string(range->last) +
                                 "\n");
}

}  // namespace tavrelo::cli

/*
 * Runs the fetch command over an open register session. It checks that a number or a date range
 * was given, retrieves the documents into the XML file, and renders that XML as the render command
 * does. Each kind of retrieval failure maps onto its own exit status. With --timings, the time is
 * split into connecting, the exchanges, and finishing the XML file, measured from the marks the
 * reporter keeps.
 */
#include "cli/fetch_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/date_options.h"
#include "cli/exit_status.h"
#include "common/cp1251.h"
#include "common/errors.h"
#include "retrieval/retrieval.h"

namespace tavrelo::cli {
namespace {

// The retrieval's share of --timings, on the line before the rendering's.
void PrintRetrievalTimings(std::chrono::steady_clock::duration connect,
                           std::chrono::steady_clock::duration exchanges,
                           std::chrono::steady_clock::duration xml_file) {
    using Seconds = std::chrono::duration<double>;
    std::fprintf(stderr, "tavrelo-cli: timings connect=%.6f exchanges=%.6f xml_file=%.6f seconds\n",
                 Seconds(connect).count(), Seconds(exchanges).count(), Seconds(xml_file).count());
    std::fflush(stderr);
}

}  // namespace

std::string FetchCommand::Description() const {
    return "Fetch documents from the register by numbers or dates and render them as tape text";
}

void FetchCommand::AddCommandOptions(CLI::App& command) {
    CLI::Option* numbers =
        AddNumberRangeOption(command, numbers_, "First and last document number");
    AddDateRangeOption(command, "--dates", dates_,
                       "Start and end of the period; the register gives the numbers");
    // The two ranges exclude each other; requiring one of them is left to CheckOptions.
    numbers->excludes(command.get_option("--dates"));
    command.add_option("--xml", xml_, "Where the assembled XML goes")
        ->capture_default_str()
        ->type_name("PATH");
    AddOutputOptions(command, output_);
}

int FetchCommand::CheckOptions() {
    if (numbers_.empty() && dates_.empty()) {
        std::fputs("tavrelo-cli: fetch needs --numbers or --dates\n", stderr);
        return kExitUsage;
    }
    return kExitOk;
}

int FetchCommand::Run(RegisterSession& session) {
    TerminalReporter& reporter = session.reporter;
    Retrieval retrieval(session.exchange, reporter, xml_);
    RetrievalStep step = RetrievalStep::kRan;
    try {
        if (!numbers_.empty()) {
            // The --type selector goes along with the number check. A date range is passed as its
            // date and time parts instead.
            step = retrieval.CheckNumbersAndRetrieve(numbers_[0], numbers_[1], output_.selector);
        } else {
            // The validators ensured two texts, each with its blank, so both parts are present.
            const DateTimeText start = SplitDateTime(dates_[0]);
            const DateTimeText end = SplitDateTime(dates_[1]);
            step = retrieval.RetrieveByDates(start.date, end.date, start.time, end.time);
        }
    } catch (const FileError& error) {
        reporter.Message(error.what());
        return kExitOutput;
    } catch (const Error& error) {
        // A reply too short to cut, or a number range that is no number.
        reporter.EndLine();
        ReportResponseFailure(Cp1251ToUtf8(error.what()));
        return kExitBadResponse;
    }
    // Taken right after the retrieval, before EndLine, so that xml_file spans from the last
    // document's arrival to this point.
    const auto retrieved = std::chrono::steady_clock::now();
    reporter.EndLine();
    // Timings are printed only for a complete retrieval.
    if (output_.timings && retrieval.complete()) {
        PrintRetrievalTimings(session.connect_time,
                              reporter.last_document_in() - reporter.retrieval_started(),
                              retrieved - reporter.last_document_in());
    }
    // Tested first, so a refused check gets its own status even though the retrieval is also
    // incomplete.
    if (step == RetrievalStep::kCheckFailed) return kExitCheckFailed;
    if (step == RetrievalStep::kNoNumberRange || !retrieval.complete()) {
        return kExitRetrievalFailed;
    }
    // Only a complete retrieval is rendered, from the XML that the retrieval assembled.
    return RenderResponse(retrieval.xml(), output_);
}

}  // namespace tavrelo::cli

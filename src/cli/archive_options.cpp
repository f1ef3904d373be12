/*
 * Gives the archive commands their common steps: declaring --archive, opening the archive,
 * choosing the register, turning --dates into a timestamp range, rendering archived documents and
 * writing the per-register summary. A failure is written to stderr and passed back through an
 * `int& status` out-parameter alongside an empty result (null pointer or nullopt). Callers test
 * the result first and then return status. The one exception is an archive without registers,
 * which gives nothing while status stays kExitOk.
 */
#include "cli/archive_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "archive/archive_error.h"
#include "archive/tape_documents.h"
#include "cli/date_options.h"
#include "cli/exit_status.h"
#include "cli/standard_streams.h"
#include "common/cp1251.h"
#include "retrieval/date_values.h"
#include "retrieval/retrieval_messages.h"

namespace tavrelo::cli {
namespace {

// Packs the date and time into the decimal digits yyyymmddhhmmss, with the year as an offset from
// 2000 and 64-bit arithmetic from 2000LL. For example, year 24, March 5, 14:07 and second 59 give
// 2024030514 × 10000 + 759 = 20240305140759.
std::int64_t Stamp(const ShortDate& date, const time_e& time, int second) {
    return ((((2000LL + date.year) * 100 + date.month) * 100 + date.day) * 100 + time.hour) *
               10000 +
           time.minute * 100 + second;
}

}  // namespace

void AddArchiveOption(CLI::App& command, std::string& target, bool required) {
    CLI::Option* option = command.add_option(
        "--archive", target,
        "The archive: an SQLite file (created on first use by import or sync), or a PostgreSQL "
        "database as postgresql://user@host/db?...");
    option->type_name("TARGET");
    if (required) option->required();
}

int ReportArchiveFailure(const std::string& reason_utf8, std::FILE* err) {
    Print(err, "tavrelo-cli: archive: " + reason_utf8 + "\n");
    return kExitArchive;
}

std::unique_ptr<archive::Archive> OpenArchiveForCommand(const std::string& target,
                                                        archive::OpenMode mode,
                                                        const archive::ArchiveOpenOptions& options,
                                                        int& status) {
    try {
        return archive::OpenArchive(target, mode, options);
    } catch (const archive::ArchiveError& error) {
        // The pointer stays null, so the caller tells failure by it and returns this status.
        status = ReportArchiveFailure(error.what());
    }
    return nullptr;
}

std::optional<std::string> ChooseRegister(archive::Archive& archive,
                                          const std::optional<std::string>& fn_utf8, int& status) {
    // The registers' summaries count their documents: only a refusal lists them.
    const std::vector<std::string> numbers = archive.FiscalNumbers();
    if (fn_utf8) {
        // The archive's fiscal numbers are CP1251, so the typed UTF-8 number is converted before
        // the search. An unknown number falls through to the listing below.
        const std::string fn = Utf8ToCp1251(*fn_utf8);
        if (std::find(numbers.begin(), numbers.end(), fn) != numbers.end()) return fn;
    } else if (numbers.size() == 1) {
        return numbers.front();
    } else if (numbers.empty()) {
        // An empty archive gives nothing without touching status; callers tell this case apart
        // from a refusal by status staying kExitOk.
        return std::nullopt;
    }
    // Reached only for an unknown number, or for several registers with none chosen.
    const std::vector<archive::RegisterSummary> registers = archive.Registers();
    std::string text = fn_utf8 ? "tavrelo-cli: the archive holds no register " + *fn_utf8
                               : "tavrelo-cli: the archive holds several registers; choose one "
                                 "with --register";
    text += registers.empty() ? " (it holds none)\n" : "; it holds:\n";
    for (const auto& summary : registers) {
        text += "tavrelo-cli:   " + Cp1251ToUtf8(summary.fn) + "  (serial number " +
                Cp1251ToUtf8(summary.zn) + ", " + std::to_string(summary.documents) +
                " documents)\n";
    }
    Print(stderr, text);
    status = kExitUsage;
    return std::nullopt;
}

std::optional<archive::Range> PeriodOfDates(const std::vector<std::string>& dates, int& status) {
    const DateTimeText start = SplitDateTime(dates.at(0));
    const DateTimeText end = SplitDateTime(dates.at(1));
    const ShortDate from = ShortDate::FromText(start.date);
    const ShortDate to = ShortDate::FromText(end.date);
    if (to < from) {
        Print(stderr, "tavrelo-cli: " + Cp1251ToUtf8(EndDateMessage()) + "\n");
        status = kExitCheckFailed;
        return std::nullopt;
    }
    // Second 0 at the start and 59 at the end, so both boundary minutes are included whole.
    return archive::Range{Stamp(from, time_e::FromText(start.time), 0),
                          Stamp(to, time_e::FromText(end.time), 59)};
}

int RenderArchivedDocuments(const std::vector<std::string>& documents,
                            const OutputOptions& output) {
    // The documents are joined into one response text and rendered as a file holding them would
    // be.
    return RenderResponse(archive::ResponseText(documents), output);
}

std::string ArchiveSummaryLine(const std::string& fn, const archive::StoreCounts& counts) {
    return Cp1251ToUtf8(fn) + ": " + std::to_string(counts.added) + " new, " +
           std::to_string(counts.archived) + " already archived, " +
           std::to_string(counts.conflicts) + " conflicts\n";
}

}  // namespace tavrelo::cli
